// Pictures of the dialogs for a person to look at: every settings tab, the colours dialog in both
// input modes and the about box, saved as PNG files into $SHOT_DIR.
#include <pravex/TAboutForm.h>
#include <pravex/TColorsForm.h>
#include <pravex/TGeneralForm.h>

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

    void settingsTabs()
    {
        Analyzer analyzer;
        analyzer.Settings.TriggerEnabled = true;
        NoEffects effects;
        for (InputMode input : {InputMode::StatusLines, InputMode::DataLines}) {
            analyzer.Settings.Input = input;
            TGeneralForm form(analyzer, effects);
            form.show();
            auto* tabs = form.findChild<QTabWidget*>("PageControl1");
            const char* const names[] = {"port", "sampling", "view", "trigger"};
            for (int i = 0; i < tabs->count(); ++i) {
                // The other tabs look the same in both modes.
                if (input == InputMode::DataLines && i != static_cast<int>(GeneralTab::Trigger))
                    continue;
                tabs->setCurrentIndex(i);
                Save(form,
                     QStringLiteral("pravex-general-%1%2").arg(names[i], input == InputMode::DataLines ? "-data" : ""));
            }
        }
    }

    void colours()
    {
        Analyzer analyzer;
        analyzer.State.Graph.Lines[7].Name = "Hodiny";
        analyzer.State.Graph.Lines[6].Color = 0x0000FF;
        analyzer.State.Graph.Background = 0xC0C0C0;
        for (InputMode input : {InputMode::DataLines, InputMode::StatusLines}) {
            analyzer.Settings.Input = input;
            TColorsForm form(analyzer, [] {});
            form.show();
            Save(form, input == InputMode::DataLines ? "pravex-colors-data" : "pravex-colors-status");
        }
    }

    void about()
    {
        TAboutForm form;
        form.show();
        Save(form, "pravex-about");
    }
};

QTEST_MAIN(DialogShots)
#include "DialogShots.moc"
