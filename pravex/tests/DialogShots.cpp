// Pictures of the dialogs for a person to look at: every settings tab, the colours dialog in both
// input modes and the about box, saved as PNG files into $SHOT_DIR.
#include <pravex/PravexDialogs.h>

#include <QDir>
#include <QTabWidget>
#include <QTest>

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
        const QString dir = qEnvironmentVariable("SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        m_dir = QDir(dir);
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
};

QTEST_MAIN(DialogShots)
#include "DialogShots.moc"
