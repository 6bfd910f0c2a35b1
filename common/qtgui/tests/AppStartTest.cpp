#include <qtgui/AppStart.h>

#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

class RecordingWindow : public QWidget
{
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};

/// A dialog whose closing work sits in reject(), as the programs' dialogs keep it.
class ClosingDialog : public QDialog
{
public:
    bool refuse = false; ///< like a dialog that ignores Escape
    int rejects = 0;

    void reject() override
    {
        ++rejects;
        if (!refuse)
            QDialog::reject();
    }
};

// A loop that a signal failed to end is ended by this, with a result the tests look for.
constexpr int kStuck = 99;

void RaiseSoon(int signal)
{
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(kStuck); });
}

} // namespace

class AppStartTest : public QObject
{
    Q_OBJECT

public:
    explicit AppStartTest(qtgui::AppStart& start) : m_start(start) {}

private slots:
    void cleanup()
    {
        // A quit() outside QCoreApplication::exec() would also end the next test's loops.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    void namesTheApplication()
    {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("appstarttest"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Halvendor"));
        QCOMPARE(m_start.Folders().Program(), std::string("appstarttest"));
    }

    // Runs before any window is registered: a signal during start-up (say, while a start-up message
    // is open) must not be lost.
    void signalBeforeTheWindowClosesItOnceTheLoopRuns()
    {
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(kStuck); });
        QVERIFY(QCoreApplication::exec() != kStuck);
        QCoreApplication::processEvents();
        QCOMPARE(window.closeEvents, 1);
    }

    void signalClosesTheMainWindowAndEndsTheLoop()
    {
        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        RaiseSoon(SIGTERM);
        QVERIFY(QCoreApplication::exec() != kStuck);
        QCOMPARE(window.closeEvents, 1);
        QVERIFY(!window.isVisible());
    }

    void signalRejectsAModalDialog_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        QTest::newRow("SIGTERM, dialog refuses") << SIGTERM << true;
    }

    void signalRejectsAModalDialog()
    {
        QFETCH(int, signal);
        QFETCH(bool, refuse);
        ClosingDialog dialog;
        dialog.refuse = refuse;
        m_start.CloseOnSignal(dialog);
        RaiseSoon(signal);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.rejects, 1);
        QVERIFY(!dialog.isVisible());
    }

    void signalWithoutAWindowStillEndsTheLoop()
    {
        {
            RecordingWindow gone;
            m_start.CloseOnSignal(gone);
        }
        RaiseSoon(SIGTERM);
        QVERIFY(QCoreApplication::exec() != kStuck);
    }

    void selectsX11ThroughXWaylandOnlyWhenNobodyChose()
    {
        char program[] = "prog";
        char file[] = "capture.pvx";
        char* argv[] = {program, file};
        platform::FakeEnvironment wayland;
        wayland.variables = {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};
        QCOMPARE(qtgui::AppStart::ApplicationArguments(2, argv, wayland),
                 (std::vector<std::string>{"prog", "-platform", "xcb", "capture.pvx"}));
        wayland.variables["QT_QPA_PLATFORM"] = "wayland";
        QCOMPARE(qtgui::AppStart::ApplicationArguments(2, argv, wayland),
                 (std::vector<std::string>{"prog", "capture.pvx"}));
    }

    void answersHelpAndVersionBeforeStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("answer"); // null: the program starts
        const QString generic = QStringLiteral("usage: prog [--help | --version]\n");
        QTest::newRow("no arguments") << QStringList{} << QString() << QString();
        QTest::newRow("a file") << QStringList{"capture.pvx"} << QString() << QString();
        QTest::newRow("version") << QStringList{"--version"} << QString() << QStringLiteral("prog 2.5.1\n");
        QTest::newRow("help, generic") << QStringList{"--help"} << QString() << generic;
        QTest::newRow("-h, own text ends with a line break")
            << QStringList{"-h"} << QStringLiteral("usage: prog [--port P]")
            << QStringLiteral("usage: prog [--port P]\n");
        QTest::newRow("after Qt's options") << QStringList{"-platform", "xcb", "--help"} << QString() << generic;
        QTest::newRow("first one wins") << QStringList{"--version", "--help"} << QString()
                                        << QStringLiteral("prog 2.5.1\n");
        QTest::newRow("after --, a file name") << QStringList{"--", "--help"} << QString() << QString();
        QTest::newRow("only whole arguments") << QStringList{"--helpful", "--version=1"} << QString() << QString();
    }

    void answersHelpAndVersionBeforeStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        QFETCH(QString, answer);
        std::vector<std::string> texts{"prog"};
        for (const QString& argument : arguments)
            texts.push_back(argument.toStdString());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        const auto given = qtgui::AppStart::InformationAnswer(static_cast<int>(argv.size()), argv.data(), "prog",
                                                              {"2.5.1", usage.toStdString()});
        QCOMPARE(given.has_value(), !answer.isNull());
        if (given)
            QCOMPARE(QString::fromStdString(*given), answer);
    }

    void versionDefaultsToTheProjectVersion()
    {
        char program[] = "prog";
        char version[] = "--version";
        char* argv[] = {program, version};
        QCOMPARE(qtgui::AppStart::InformationAnswer(2, argv, "prog", {}),
                 std::optional<std::string>("prog " PROJECT_VERSION_STRING "\n"));
    }

private:
    qtgui::AppStart& m_start;
};

int main(int argc, char** argv)
{
    qtgui::AppStart start(argc, argv, QStringLiteral("appstarttest"), QStringLiteral("Halvendor"));
    AppStartTest test(start);
    // QtTest's own handler of fatal signals would take the signals these tests raise.
    QStringList arguments = QCoreApplication::arguments();
    arguments << QStringLiteral("-nocrashhandler");
    return QTest::qExec(&test, arguments);
}

#include "AppStartTest.moc"
