// Pictures of the dialogs for a person to look at: every settings tab, the colours dialog in both
// input modes, the about box, the out-of-memory message and the main window with the overview strip,
// saved as PNG files into $SHOT_DIR.
#include <pravex/MainUnit.h>
#include <pravex/PravexDialogs.h>
#include <pravex/PravexForms.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TMainForm.h>
#include <testing/ShotDir.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pravex;

namespace {

class NoEffects : public GeneralCloseEffects
{
public:
    void ReleasePort() override {}
    void SetLptPort() override {}
    void AllocMemory() override {}
    void changeTime() override {}
    void ResetBtClick() override {}
    void Repaint() override {}
};

} // namespace

class DialogShots : public QObject
{
    Q_OBJECT

private:
    QDir m_dir;

    void Save(QWidget& widget, const QString& name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QString path = m_dir.filePath(name + ".png");
        QVERIFY2(widget.grab().save(path), qPrintable(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }

private slots:
    void initTestCase()
    {
        const std::optional<QDir> dir = testsupport::ShotDir();
        if (!dir)
            QSKIP("SHOT_DIR is not set");
        m_dir = *dir;
    }

    // One set of dialogs, kept as the main window keeps it: each showing follows the mode in force.
    void dialogsInBothModes()
    {
        Analyzer analyzer;
        analyzer.Settings.TriggerEnabled = true;
        analyzer.State.Graph.Lines[7].Name = "Hodiny";
        analyzer.State.Graph.Lines[6].Color = 0x0000FF;
        analyzer.State.Graph.Background = 0xC0C0C0;
        NoEffects effects;
        PravexDialogs dialogs(analyzer, effects, [] {});
        const char* const tabNames[] = {"port", "sampling", "view", "trigger"};
        for (InputMode input : {InputMode::DataLines, InputMode::StatusLines}) {
            analyzer.Settings.Input = input;
            const bool data = input == InputMode::DataLines;
            const QString mode = data ? QStringLiteral("-data") : QStringLiteral("-status");

            dialogs.General.show();
            auto* tabs = dialogs.General.findChild<QTabWidget*>("PageControl1");
            for (int i = 0; i < tabs->count(); ++i) {
                // Only the trigger tab differs between the modes.
                if (!data && i != static_cast<int>(GeneralTab::Trigger))
                    continue;
                tabs->setCurrentIndex(i);
                Save(dialogs.General, QStringLiteral("pravex-general-%1%2").arg(tabNames[i], i == 3 ? mode : ""));
            }
            dialogs.General.reject();

            dialogs.Colors.show();
            Save(dialogs.Colors, QStringLiteral("pravex-colors") + mode);
            dialogs.Colors.reject();
        }
        dialogs.About.show();
        Save(dialogs.About, "pravex-about");
    }

    // A buffer that cannot be had: the message box the core asks for, as the window shows it. At the
    // smallest size the message is the last word, so no settings dialog follows.
    void loadingStrip()
    {
        TLoadingForm splash;
        splash.ShowAndPaint();
        QCOMPARE(splash.size(), QSize(400, 21));
        Save(splash, "pravex-loading");
    }

    void outOfMemoryMessage()
    {
        Analyzer analyzer;
        analyzer.Settings.BufferSize = kMinBufferSize;
        SteadyCounter counter;
        PortUnit port(counter, [](bool) {});
        QtAnalyzerPrompts prompts;
        MainUnit main(analyzer, port, prompts, [](Analyzer&) { return false; });

        QString text;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            Save(*box, "pravex-out-of-memory");
            box->accept();
        });
        poll.start(10);
        QCOMPARE(main.AllocMemory(), AllocResult::EndProgram);
        QCOMPARE(text, QStringLiteral("Málo paměti pro alokaci bufferu!"));
    }

    // The window on the simulated port, zoomed in 8 times and moved right: the strip under the traces
    // shows where that view lies in the capture, over the lines' activity.
    void mainWindowWithOverview()
    {
        QTemporaryDir folder;
        Analyzer analyzer;
        SteadyCounter counter;
        PortUnit port(counter);
        QtAnalyzerPrompts prompts;
        MainUnit main(analyzer, port, prompts);
        TMainForm form(analyzer, main, prompts, nullptr);
        StartUpOptions options;
        options.WinDir = folder.path().toStdString();
        options.KnownRate = 1000000.0;
        options.AdjustSettings = [](Analyzer& a) {
            a.Settings.PortDevice = "sim";
            a.Settings.Input = InputMode::DataLines;
            a.Settings.BufferSize = 1000000;
            a.Settings.WindowWidth = 800;
            a.Settings.WindowHeight = 560;
        };
        QCOMPARE(form.MainFormCreate(options), StartUpResult::Run);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(main.GoBtClick(), CaptureOutcome::FreeRunning);
        form.ShowOverview1->trigger();
        for (int i = 0; i < 3; ++i)
            form.PlusBtClick();
        form.Overview1->onMoveTo(form.Overview1->width() * 2 / 3);
        form.PaintBox1->EnsurePainted();
        QVERIFY(form.Overview1->isVisible());
        Save(form, "pravex-main-overview");
    }
};

QTEST_MAIN(DialogShots)
#include "DialogShots.moc"
