#include <qtgui/AppStart.h>

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A loop that a signal failed to end is ended by this, with a result the tests look for.
constexpr int kStuck = 99;

class RecordingWindow : public QWidget
{
public:
    int closeEvents = 0;
    int loopsAtClose = -1; ///< event loops running when the close came

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        loopsAtClose = QThread::currentThread()->loopLevel();
        QWidget::closeEvent(event);
    }
};

/// Ends a loop that a signal failed to end, with a result the tests look for; gone with the test.
class StuckGuard
{
public:
    StuckGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(kStuck); });
        m_timer.start(5000);
    }

private:
    QTimer m_timer;
};

/// Opens something with its own loop over the main window, raises the signal from inside that
/// loop, and says whether it ended as if cancelled.
using Opener = std::function<bool(QWidget& window)>;

void RaiseFromInside()
{
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
}

bool MenuEnds(QWidget& window)
{
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Close"));
    RaiseFromInside();
    return menu.exec(QPoint(10, 10)) == nullptr;
}

bool MenuOverMenuEnds(QWidget& window)
{
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Open ..."));
    QMenu sub(&menu);
    sub.addAction(QStringLiteral("a clip"));
    QTimer::singleShot(0, [&sub] {
        sub.popup(QPoint(60, 10));
        RaiseFromInside();
    });
    return menu.exec(QPoint(10, 10)) == nullptr && !sub.isVisible();
}

bool MessageBoxEnds(QWidget& window)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("Sure?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    RaiseFromInside();
    return box.exec() != QMessageBox::Yes && !box.isVisible();
}

bool FileDialogEnds(QWidget& window)
{
    QFileDialog dialog(&window, QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    RaiseFromInside();
    return dialog.exec() == QDialog::Rejected && !dialog.isVisible();
}

bool DialogOverDialogEnds(QWidget& window)
{
    QDialog outer(&window);
    QMessageBox inner(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("Saved."), QMessageBox::Ok, &outer);
    bool innerEnded = false;
    QTimer::singleShot(0, [&] {
        RaiseFromInside();
        inner.exec(); // its only button is also its Escape: no result tells a cancel
        innerEnded = !inner.isVisible();
    });
    return outer.exec() == QDialog::Rejected && innerEnded;
}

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

void RaiseSoon(int signal)
{
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(kStuck); });
}

} // namespace

Q_DECLARE_METATYPE(Opener)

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
        // The close is still owed to the window that comes next.
        RecordingWindow next;
        next.show();
        m_start.CloseOnSignal(next);
        const StuckGuard guard;
        QVERIFY(QCoreApplication::exec() != kStuck);
        QCOMPARE(next.closeEvents, 1);
    }

    // The orderly close ends what is open as if cancelled, and closes the main window only when the
    // code that opened it is back in the main loop: a shut-down that ran inside a tray icon's click
    // (the menu's loop) would take the icon away under its own feet.
    void signalEndsMenusAndDialogsThenClosesTheMainWindow_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("popup menu") << Opener(MenuEnds);
        QTest::newRow("menu over a menu") << Opener(MenuOverMenuEnds);
        QTest::newRow("message box") << Opener(MessageBoxEnds);
        QTest::newRow("file dialog") << Opener(FileDialogEnds);
        QTest::newRow("message box over a dialog") << Opener(DialogOverDialogEnds);
    }

    void signalEndsMenusAndDialogsThenClosesTheMainWindow()
    {
        QFETCH(Opener, open);
        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        bool cancelled = false;
        int closesBeforeReturn = -1;
        QTimer::singleShot(0, [&] {
            cancelled = open(window);
            closesBeforeReturn = window.closeEvents;
        });
        const StuckGuard guard;
        QVERIFY(QCoreApplication::exec() != kStuck);
        QVERIFY(cancelled);
        QCOMPARE(closesBeforeReturn, 0);
        QCOMPARE(window.closeEvents, 1);
        QCOMPARE(window.loopsAtClose, 1);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Code that waits in a loop of its own (no window to cancel) must not hold the close for ever.
    void signalEndsALoopWithoutAWindowAfterAWhile()
    {
        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        bool returned = false;
        QTimer::singleShot(0, [&] {
            QEventLoop waiting;
            RaiseFromInside();
            waiting.exec();
            returned = true;
        });
        const StuckGuard guard;
        QVERIFY(QCoreApplication::exec() != kStuck);
        QVERIFY(returned);
        QCOMPARE(window.closeEvents, 1);
    }

    // A second copy's "already running" box comes before there is a main window.
    void signalEndsAMessageBoxBeforeThereIsAWindow()
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("Already running."),
                        QMessageBox::Ok);
        const StuckGuard guard;
        QTimer::singleShot(0, [] { ::raise(SIGINT); });
        box.exec();
        QVERIFY(!box.isVisible());
        // The rest of the close waits for the window and closes it as soon as it is there.
        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        QVERIFY(QCoreApplication::exec() != kStuck);
        QCOMPARE(window.closeEvents, 1);
    }

    // Start-up may show several messages in a row (a damaged file, then what follows from it): after a
    // signal, each later one ends as it opens instead of holding the program, and the close still
    // reaches the window that comes after them.
    void signalEndsEveryLaterMessageBeforeThereIsAWindow()
    {
        QMessageBox first(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("Damaged."), QMessageBox::Ok);
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        first.exec();
        QVERIFY(!first.isVisible());

        for (int i = 0; i < 2; ++i) {
            QMessageBox next(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("Next."), QMessageBox::Ok);
            bool stuck = false;
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [&] {
                stuck = true;
                next.done(QDialog::Accepted);
            });
            guard.start(5000);
            next.exec();
            QVERIFY(!stuck);
            QVERIFY(!next.isVisible());
        }

        RecordingWindow window;
        window.show();
        m_start.CloseOnSignal(window);
        const StuckGuard guard;
        QVERIFY(QCoreApplication::exec() != kStuck);
        QCOMPARE(window.closeEvents, 1);
    }

    // Past `ulimit -f` the kernel kills with SIGXFSZ unless it is ignored; a write must fail with
    // EFBIG instead, so that the program's error path runs. Tried in a child, which the limit must
    // not outlive.
    void writePastTheFileSizeLimitFailsInsteadOfKilling()
    {
        std::FILE* file = std::tmpfile();
        QVERIFY(file != nullptr);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string bytes(8192, 'x');
            ssize_t written = 0;
            while (written >= 0)
                written = ::write(::fileno(file), bytes.data(), bytes.size());
            ::_exit(errno == EFBIG ? 7 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        std::fclose(file);
        QVERIFY2(WIFEXITED(status), "the child was killed");
        QCOMPARE(WEXITSTATUS(status), 7);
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
