/*
 * Drives the TGeneralForm settings dialog with real mouse clicks on its named child widgets. Each
 * test checks what the dialog stores in an Analyzer's settings and which side effects it reports
 * through a recording GeneralCloseEffects. init gives every test a fresh Analyzer, an empty call
 * log and a newly built form, so nothing carries over between tests. Show opens the dialog without
 * a modal loop. Tests that use the modal Open or OpenAfterFailedAllocation first queue their
 * clicks on a zero-delay timer, so the clicks run inside that dialog's own event loop.
 */
#include <pravex/TGeneralForm.h>
#include <testing/Child.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace pravex;

// Registers InputMode with Qt's meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(pravex::InputMode)

namespace {

// Logs the name of each effect in call order, so a test can compare the exact sequence of effects
// a closing produced.
class RecordingEffects : public GeneralCloseEffects
{
public:
    QStringList Calls;
    void ReleasePort() override { Calls << "ReleasePort"; }
    void SetLptPort() override { Calls << "SetLptPort"; }
    void AllocMemory() override
    {
        Calls << "AllocMemory";
        // The name is logged before the hook runs, so anything the hook causes, such as a nested
        // opening, is logged after "AllocMemory".
        if (OnAllocMemory)
            OnAllocMemory();
    }
    // Empty unless a test sets it; the reopening test clears it on its first call so it fires only
    // once.
    std::function<void()> OnAllocMemory;
    void changeTime() override { Calls << "changeTime"; }
    void ResetBtClick() override { Calls << "ResetBtClick"; }
    void Repaint() override { Calls << "Repaint"; }
};

} // namespace

class TGeneralFormTest : public QObject
{
    Q_OBJECT

private:
    // The form is built over this object, and tests read its Settings after "O.K." or "Storno" to
    // see what was stored.
    Analyzer m_analyzer;
    RecordingEffects m_effects;
    // Held by pointer so init can replace the whole form before each test.
    std::unique_ptr<TGeneralForm> m_form;

    template <typename T>
    T* Child(const char* name)
    {
        return testsupport::Child<T>(m_form.get(), name);
    }

    /// Clicks a control; boxes and radio buttons on their indicator, since they may be wider than their text.
    void Click(const char* name)
    {
        auto* button = Child<QAbstractButton>(name);
        // Check boxes and radio buttons are clicked 6 pixels in from the left at half height,
        // which hits their indicator; other buttons get the null point, which QTest treats as the
        // widget's centre.
        const bool box = qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : QPoint());
    }

    /// Shows the dialog as an opening does, without the modal loop.
    void Show()
    {
        // Cleared here so the log holds only what follows this opening.
        m_effects.Calls.clear();
        m_form->show();
        // Clicks need an exposed window; if the wait fails, QVERIFY returns from Show and the
        // failure is already recorded for the test.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    // Relies on each GeneralTab value being the index of its page in the tab widget.
    void ShowTab(GeneralTab tab) { Child<QTabWidget>("PageControl1")->setCurrentIndex(static_cast<int>(tab)); }

    // Shared rows, so a test with a _data companion runs once for data lines and once for status
    // lines.
    static void InputModes()
    {
        QTest::addColumn<InputMode>("input");
        QTest::newRow("data lines") << InputMode::DataLines;
        QTest::newRow("status lines") << InputMode::StatusLines;
    }

private slots:
    void init()
    {
        m_analyzer = Analyzer();
        m_effects.Calls.clear();
        // The form is built after the analyzer is reset, so it opens over default settings.
        m_form = std::make_unique<TGeneralForm>(m_analyzer, m_effects);
    }

    void firstOpeningShowsTriggerThenTheTabLastUsed()
    {
        Show();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Obecná nastavení..."));
        auto* tabs = Child<QTabWidget>("PageControl1");
        // "Trigger" is the page shown on the very first opening.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Trigger"));
        ShowTab(GeneralTab::Sampling);
        Click("StornoBt");
        QVERIFY(!m_form->isVisible());
        Show();
        // After "Storno", the next opening comes back to the page last shown, here "Vzorkování"
        // (Sampling).
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Vzorkování"));
    }

    void sourcesFollowTheInputModeInForce_data() { InputModes(); }
    void sourcesFollowTheInputModeInForce()
    {
        QFETCH(InputMode, input);
        const bool data = input == InputMode::DataLines;
        m_analyzer.Settings.Input = input;
        m_analyzer.Settings.TriggerEnabled = true;
        m_analyzer.Settings.TriggerSource = 1;
        Show();
        // In status mode the top five radios carry the status line names, while d2..d0 and
        // "cokoliv" keep their captions.
        const QStringList expected = data ? QStringList{"d7", "d6", "d5", "d4", "d3", "d2", "d1", "d0", "cokoliv"}
                                          : QStringList{"Busy", "ACK", "PE", "Sel", "Err", "d2", "d1", "d0", "cokoliv"};
        const char* const names[] = {"Triggerd7", "Triggerd6", "Triggerd5", "Triggerd4", "Triggerd3",
                                     "Triggerd2", "Triggerd1", "Triggerd0", "TriggerAll"};
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(Child<QRadioButton>(names[i])->text(), expected[i]);
            // Enabled in data mode; in status mode only indices 0..4 (d7..d3) and 8 ("cokoliv")
            // stay enabled.
            QCOMPARE(Child<QRadioButton>(names[i])->isEnabled(), data || i < 5 || i == 8);
        }
        // Source 1 has no status line: "Busy" shows, and "O.K." stores 7.
        QCOMPARE(Child<QRadioButton>("Triggerd1")->isChecked(), data);
        QCOMPARE(Child<QRadioButton>("Triggerd7")->isChecked(), !data);
        Click("OKBt");
        // In status mode the stored source is the one of the radio that was shown checked, so 1
        // becomes 7.
        QCOMPARE(int(m_analyzer.Settings.TriggerSource), data ? 1 : 7);

        // Choosing the other "Vstup" does not relabel or enable before it is confirmed.
        Show();
        Click(data ? "StatusLinks" : "DataLinks");
        // Turning the trigger off and on again re-runs its enabling; the state still follows the
        // input mode stored, not the one just clicked.
        Click("triggeron");
        Click("triggeron");
        QCOMPARE(Child<QRadioButton>("Triggerd2")->isEnabled(), data);
        Click("OKBt");
        Show();
        QCOMPARE(Child<QRadioButton>("Triggerd7")->text(), data ? QStringLiteral("Busy") : QStringLiteral("d7"));
        // Only after "O.K." and a new opening do labels and enabling follow the new mode.
        QCOMPARE(Child<QRadioButton>("Triggerd2")->isEnabled(), !data);
    }

    // Default settings have the trigger off, so all seven of its controls start disabled and one
    // click enables each of them.
    void triggerBoxEnablesItsControls()
    {
        m_analyzer.Settings.Input = InputMode::DataLines;
        Show();
        const char* const controls[] = {"Triggerd7", "Triggerd0",  "TriggerAll", "fall",
                                        "rise",      "pretrigger", "timeout"};
        for (const char* name : controls)
            QVERIFY2(!Child<QWidget>(name)->isEnabled(), name);
        Click("triggeron");
        for (const char* name : controls)
            QVERIFY2(Child<QWidget>(name)->isEnabled(), name);
    }

    // Each row names a control to click before "O.K." (none for the first) and the exact effects
    // expected. Starting from port lpt2 and default input and size, re-clicking what is already in
    // force adds nothing beyond "Repaint". A new port or input re-opens the port, and a new size
    // reallocates.
    void okRedoesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("nothing") << QString() << QStringList{"Repaint"};
        QTest::newRow("the port in force") << "lpt2r" << QStringList{"Repaint"};
        QTest::newRow("port") << "lpt1r" << QStringList{"ReleasePort", "SetLptPort", "Repaint"};
        QTest::newRow("input") << "DataLinks" << QStringList{"ReleasePort", "SetLptPort", "Repaint"};
        QTest::newRow("size") << "buffer2e5" << QStringList{"AllocMemory", "changeTime", "ResetBtClick", "Repaint"};
        QTest::newRow("the size in force") << "buffer1e6" << QStringList{"Repaint"};
        QTest::newRow("shift") << "Posuv50" << QStringList{"Repaint"};
    }
    void okRedoesOnlyWhatChanged()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, calls);
        m_analyzer.Settings.PortBase = kLpt2Base;
        Show();
        QVERIFY(Child<QRadioButton>("lpt2r")->isChecked());
        if (!control.isEmpty()) {
            // The name's prefix picks the page holding the control, since only a visible control
            // can be clicked.
            ShowTab(control.startsWith("buffer")  ? GeneralTab::Sampling
                    : control.startsWith("Posuv") ? GeneralTab::View
                                                  : GeneralTab::Port);
            Click(control.toLatin1().constData());
        }
        Click("OKBt");
        QCOMPARE(m_effects.Calls, calls);
        // "O.K." closes with Accepted even when nothing changed.
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
    }

    // Changes made and then cancelled leave the settings at their defaults and cause only a
    // "Repaint". The next opening shows the stored values again, not the abandoned ones.
    void stornoKeepsTheSettingsAndTheNextOpeningShowsThem()
    {
        Show();
        ShowTab(GeneralTab::Port);
        Click("lpt2r");
        Click("DataLinks");
        ShowTab(GeneralTab::Sampling);
        Click("buffer1e7");
        Click("triggeron");
        Click("StornoBt");
        QCOMPARE(m_effects.Calls, QStringList{"Repaint"});
        const AnalyzerSettings defaults;
        QCOMPARE(m_analyzer.Settings.PortBase, defaults.PortBase);
        QCOMPARE(m_analyzer.Settings.BufferSize, defaults.BufferSize);
        QVERIFY(!m_analyzer.Settings.TriggerEnabled);

        Show();
        QVERIFY(Child<QRadioButton>("lpt1r")->isChecked());
        QVERIFY(Child<QRadioButton>("StatusLinks")->isChecked());
        QVERIFY(Child<QRadioButton>("buffer1e6")->isChecked());
        QVERIFY(!Child<QCheckBox>("triggeron")->isChecked());

        // The close box is a Storno too.
        Click("triggeron");
        // Closing through the window is treated as "Storno": the trigger click made just before is
        // not stored.
        m_form->close();
        QVERIFY(!m_analyzer.Settings.TriggerEnabled);
    }

    void okStoresTheControls()
    {
        Show();
        Click("triggeron");
        Click("Triggerd4");
        // "fall" is already checked by default, so clicking "rise" gives both edges, as checked
        // below.
        Click("rise");
        Child<QSpinBox>("timeout")->setValue(120);
        ShowTab(GeneralTab::View);
        Click("Posuv25");
        Click("ShowProgressBarCB");
        Child<QSpinBox>("SpinEdit1")->setValue(20);
        Click("OKBt");
        const AnalyzerSettings& s = m_analyzer.Settings;
        QVERIFY(s.TriggerEnabled);
        QCOMPARE(int(s.TriggerSource), 4);
        QVERIFY(s.TriggerFall && s.TriggerRise);
        QCOMPARE(s.TimeOut, 120);
        // "Posuv25" stores a step of 0.25.
        QCOMPARE(s.ShiftStep, 0.25);
        QVERIFY(s.ShowProgress);
        QCOMPARE(s.DrawMultiply, 20);
    }

    // At least one edge stays checked. Unchecking the only checked one checks the other: fall
    // alone, then rise alone after clicking fall, then fall alone again. With both checked,
    // clearing fall leaves rise alone.
    void clearingTheLastEdgeChecksTheOther()
    {
        m_analyzer.Settings.TriggerEnabled = true;
        Show();
        auto* fall = Child<QCheckBox>("fall");
        auto* rise = Child<QCheckBox>("rise");
        QVERIFY(fall->isChecked() && !rise->isChecked());
        Click("fall");
        QVERIFY(!fall->isChecked() && rise->isChecked());
        Click("rise");
        QVERIFY(fall->isChecked() && !rise->isChecked());
        Click("rise");
        Click("fall");
        QVERIFY(!fall->isChecked() && rise->isChecked());
    }

    // "BitBtn2" resets only the page in view. On "Trigger" the port choice lpt2 survives, and only
    // on "Port" does it go back to lpt1 with status lines.
    void defaultsSetTheVisibleTabOnly()
    {
        m_analyzer.Settings.PortBase = kLpt2Base;
        m_analyzer.Settings.TimeOut = 60;
        Show();
        Click("BitBtn2"); // on "Trigger": the trigger goes on, through its own rule
        QVERIFY(Child<QCheckBox>("triggeron")->isChecked());
        QVERIFY(Child<QRadioButton>("TriggerAll")->isChecked());
        QVERIFY(Child<QRadioButton>("TriggerAll")->isEnabled());
        QVERIFY(Child<QCheckBox>("fall")->isChecked() && Child<QCheckBox>("rise")->isChecked());
        QVERIFY(Child<QSpinBox>("timeout")->isEnabled());
        QCOMPARE(Child<QSpinBox>("timeout")->value(), 10);
        QVERIFY(Child<QRadioButton>("lpt2r")->isChecked());

        ShowTab(GeneralTab::Port);
        Click("BitBtn2");
        QVERIFY(Child<QRadioButton>("lpt1r")->isChecked());
        QVERIFY(Child<QRadioButton>("StatusLinks")->isChecked());
        // Nothing is stored before "O.K.".
        QCOMPARE(m_analyzer.Settings.PortBase, kLpt2Base);
        QCOMPARE(m_analyzer.Settings.TimeOut, 60);
    }

    void spinEditsKeepTheirRangesAndSteps()
    {
        m_analyzer.Settings.TriggerEnabled = true;
        Show();
        auto* pretrigger = Child<QSpinBox>("pretrigger");
        QCOMPARE(pretrigger->minimum(), 0);
        QCOMPARE(pretrigger->maximum(), 50);
        pretrigger->setFocus();
        QTest::keyClick(pretrigger, Qt::Key_Up);
        // One Up press from the default value reads 10, and that is the value stored after "O.K."
        // below.
        QCOMPARE(pretrigger->value(), 10);
        auto* timeout = Child<QSpinBox>("timeout");
        QCOMPARE(timeout->singleStep(), 5);
        QCOMPARE(timeout->maximum(), 180);
        ShowTab(GeneralTab::Sampling);
        QCOMPARE(Child<QSpinBox>("SpinEdit3")->maximum(), 1000);
        ShowTab(GeneralTab::View);
        QCOMPARE(Child<QSpinBox>("SpinEdit1")->maximum(), 20);
        QCOMPARE(Child<QSpinBox>("SpinEdit2")->minimum(), 3);

        // At most two digits in the pre-trigger; an emptied time-out counts as its minimum.
        ShowTab(GeneralTab::Trigger);
        auto* editor = pretrigger->findChild<QLineEdit*>();
        QCOMPARE(editor->maxLength(), 2);
        timeout->findChild<QLineEdit*>()->clear();
        Click("OKBt");
        QCOMPARE(m_analyzer.Settings.PreTrigger, 10);
        // The emptied time-out is stored as 5.
        QCOMPARE(m_analyzer.Settings.TimeOut, 5);
    }

    // After a failed allocation the caller allocates: the dialog only stores the size.
    void openedAfterAFailedAllocationLeavesTheAllocationToItsCaller()
    {
        // Queued before the modal call, so it runs inside the dialog's loop and closes it.
        QTimer::singleShot(0, this, [this] {
            ShowTab(GeneralTab::Sampling);
            Click("buffer1e5");
            Click("OKBt");
        });
        QVERIFY(m_form->OpenAfterFailedAllocation());
        QCOMPARE(m_analyzer.Settings.BufferSize, 100000);
        // Opened this way, a new size is only stored: no "AllocMemory", "changeTime" or
        // "ResetBtClick".
        QCOMPARE(m_effects.Calls, QStringList{"Repaint"});

        QTimer::singleShot(0, this, [this] {
            // No page switch is needed: the dialog reopens on the page last shown, Sampling.
            Click("buffer2e5");
            Click("OKBt");
        });
        // Drops the "Repaint" of the first opening; Open does not clear the log as Show does.
        m_effects.Calls.clear();
        QVERIFY(m_form->Open());
        // 200 000 differs from the stored 100 000, so the ordinary opening reallocates and resets.
        QCOMPARE(m_effects.Calls, (QStringList{"AllocMemory", "changeTime", "ResetBtClick", "Repaint"}));
    }

    // A new size that cannot be had opens the dialog again from within its own closing; that
    // opening must work like any other and its choice must stand.
    void failedAllocationCanReopenTheDialog()
    {
        bool reopened = false;
        // Runs during the outer closing, right after "AllocMemory" is logged, and opens the dialog
        // again from there.
        m_effects.OnAllocMemory = [this, &reopened] {
            m_effects.OnAllocMemory = nullptr;
            QTimer::singleShot(0, this, [this] {
                QVERIFY(m_form->isVisible());
                ShowTab(GeneralTab::Sampling);
                Click("buffer1e5");
                Click("OKBt");
            });
            // The inner "O.K." stores 100 000 with only a "Repaint", before the outer closing goes
            // on.
            reopened = m_form->OpenAfterFailedAllocation();
        };
        QTimer::singleShot(0, this, [this] {
            ShowTab(GeneralTab::Sampling);
            Click("buffer1e7");
            Click("OKBt");
        });
        QVERIFY(m_form->Open());
        QVERIFY(reopened);
        QCOMPARE(m_analyzer.Settings.BufferSize, 100000);
        // The inner opening's "Repaint" falls between "AllocMemory" and the outer closing's
        // remaining effects. The size stored last, 100 000, wins over the 10 000 000 chosen first.
        QCOMPARE(m_effects.Calls, (QStringList{"AllocMemory", "Repaint", "changeTime", "ResetBtClick", "Repaint"}));
    }
};

// Q_OBJECT is declared in this .cpp file, so its moc output has to be included here.
QTEST_MAIN(TGeneralFormTest)
#include "TGeneralFormTest.moc"
