/*
 * Tests the functions behind the general settings dialog. LoadGeneralForm turns AnalyzerSettings
 * into control values, and CloseGeneralForm writes the values back and asks a GeneralCloseEffects
 * for port, buffer and repaint work. RecordingEffects logs those requests in order, so the tests
 * check both which effects run and their sequence. Further tests cover per-tab defaults, the edge
 * check boxes, trigger source captions and enabling, and spin text parsing. The last test runs the
 * effects through MainUnitCloseEffects against a MainUnit and PortUnit built on the fake counter
 * and port factory.
 */
#include "FakePlatform.h"
#include "RecordingPrompts.h"
#include <pravex/GeneralUnit.h>
#include <pravex/MainUnit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pravex {
namespace {

/// Records the effects in the order they were asked for.
class RecordingEffects : public GeneralCloseEffects
{
public:
    // The whole vector is compared, so a missing, extra or reordered call fails the test.
    std::vector<std::string> Calls;
    void ReleasePort() override { Calls.emplace_back("ReleasePort"); }
    void SetLptPort() override { Calls.emplace_back("SetLptPort"); }
    void AllocMemory() override { Calls.emplace_back("AllocMemory"); }
    void changeTime() override { Calls.emplace_back("changeTime"); }
    void ResetBtClick() override { Calls.emplace_back("ResetBtClick"); }
    void Repaint() override { Calls.emplace_back("Repaint"); }
};

using Calls = std::vector<std::string>;

TEST(GeneralUnit, OpeningLoadsTheSettingsInForce)
{
    AnalyzerSettings lpt2Data;
    lpt2Data.PortBase = kLpt2Base;
    lpt2Data.Input = InputMode::DataLines;
    lpt2Data.BufferSize = 200000;
    lpt2Data.ShiftStep = 0.5;
    lpt2Data.TriggerSource = 1;
    const GeneralFormValues v = LoadGeneralForm(lpt2Data);
    // PortBase kLpt2Base is shown as the LPT2 choice, and ShiftStep 0.5 sits at index 3 of
    // kShiftSteps.
    EXPECT_TRUE(v.Lpt2);
    EXPECT_EQ(v.Input, InputMode::DataLines);
    EXPECT_EQ(v.BufferSize, 200000);
    EXPECT_EQ(v.ShiftIndex, 3);
    EXPECT_EQ(v.TriggerSource, 1);

    // Every step in force is the one checked.
    for (std::size_t i = 0; i < kShiftSteps.size(); ++i) {
        AnalyzerSettings s;
        s.ShiftStep = kShiftSteps[i];
        // Every entry maps back to its own index, so a stored step always checks exactly one
        // control.
        EXPECT_EQ(LoadGeneralForm(s).ShiftIndex, static_cast<int>(i)) << kShiftSteps[i];
    }

    // A size the dialog does not offer and values beyond the spin ranges (a file may hold them).
    AnalyzerSettings odd;
    odd.BufferSize = 300000;
    odd.SampleDelay = 5000;
    odd.TimeOut = 200;
    const GeneralFormValues o = LoadGeneralForm(odd);
    // 300000 is not among the offered sizes, so no size control is checked. The delay and time-out
    // are clamped to their spin maxima of 1000 and 180.
    EXPECT_EQ(o.BufferSize, std::nullopt);
    EXPECT_EQ(o.SampleDelay, 1000);
    EXPECT_EQ(o.TimeOut, 180);
}

TEST(GeneralUnit, SourceShownDependsOnTheInputMode)
{
    const struct
    {
        InputMode Input;
        int Source;
        std::optional<int> Checked;
    } cases[] = {
        {InputMode::DataLines, 0, 0},   {InputMode::DataLines, 8, 8},     {InputMode::DataLines, 9, std::nullopt},
        {InputMode::StatusLines, 3, 3}, {InputMode::StatusLines, 8, 8},   {InputMode::StatusLines, 1, 7},
        {InputMode::StatusLines, 2, 7}, {InputMode::StatusLines, 200, 7},
    };
    for (const auto& c : cases) {
        AnalyzerSettings s;
        s.Input = c.Input;
        s.TriggerSource = static_cast<std::uint8_t>(c.Source);
        const auto shown = LoadGeneralForm(s).TriggerSource;
        // The shown value is widened to int so that it compares with the table and prints
        // readably.
        EXPECT_EQ(shown ? std::optional<int>(*shown) : std::nullopt, c.Checked)
            << "mode " << static_cast<int>(c.Input) << " source " << c.Source;
    }
}

TEST(GeneralUnit, StatusSourceOfNoStatusLineIsStoredAsBusy)
{
    AnalyzerSettings s;
    // Under the default input, source 1 is shown as 7, so O.K. with unchanged controls stores 7
    // and asks only for a repaint.
    s.TriggerSource = 1;
    RecordingEffects effects;
    CloseGeneralForm(s, LoadGeneralForm(s), true, effects);
    EXPECT_EQ(s.TriggerSource, 7);
    EXPECT_EQ(effects.Calls, Calls{"Repaint"});
}

TEST(GeneralUnit, CloseDoesOnlyWhatTheChangesNeed)
{
    AnalyzerSettings inForce;
    // The settings in force use LPT2, so setting Lpt2 to false counts as a change.
    inForce.PortBase = kLpt2Base;
    const struct
    {
        const char* What;
        bool Ok;
        void (*Change)(GeneralFormValues&);
        // The first flag goes with the port calls and the second (Reallocate) with the buffer
        // calls. Repaint comes last and exactly once in every case, including Storno.
        GeneralCloseActions Actions;
        Calls Expected;
    } cases[] = {
        {"O.K. without changes", true, [](GeneralFormValues&) {}, {false, false}, {"Repaint"}},
        {"other port",
         true,
         [](GeneralFormValues& v) { v.Lpt2 = false; },
         {true, false},
         {"ReleasePort", "SetLptPort", "Repaint"}},
        {"other input",
         true,
         [](GeneralFormValues& v) { v.Input = InputMode::DataLines; },
         {true, false},
         {"ReleasePort", "SetLptPort", "Repaint"}},
        {"other size",
         true,
         [](GeneralFormValues& v) { v.BufferSize = 200000; },
         {false, true},
         {"AllocMemory", "changeTime", "ResetBtClick", "Repaint"}},
        {"the size in force chosen again",
         true,
         [](GeneralFormValues& v) { v.BufferSize = kDefaultBufferSize; },
         {false, false},
         {"Repaint"}},
        {"delay, view and trigger need neither port nor buffer",
         true,
         [](GeneralFormValues& v) {
             v.SampleDelay = 7;
             v.ShiftIndex = 0;
             v.TriggerOn = true;
             v.TimeOut = 60;
         },
         {false, false},
         {"Repaint"}},
        {"port, input and size at once: the port first",
         true,
         [](GeneralFormValues& v) {
             v.Lpt2 = false;
             v.Input = InputMode::DataLines;
             v.BufferSize = 100000;
         },
         {true, true},
         {"ReleasePort", "SetLptPort", "AllocMemory", "changeTime", "ResetBtClick", "Repaint"}},
        {"Storno after changes",
         false,
         [](GeneralFormValues& v) {
             v.Lpt2 = false;
             v.BufferSize = 100000;
             v.TimeOut = 100;
         },
         {false, false},
         {"Repaint"}},
    };
    for (const auto& c : cases) {
        AnalyzerSettings s = inForce;
        GeneralFormValues v = LoadGeneralForm(s);
        c.Change(v);
        RecordingEffects effects;
        // The returned actions must match the effects that were called.
        EXPECT_EQ(CloseGeneralForm(s, v, c.Ok, effects), c.Actions) << c.What;
        EXPECT_EQ(effects.Calls, c.Expected) << c.What;
        // O.K. stores every control; anything else stores nothing.
        EXPECT_EQ(LoadGeneralForm(s), c.Ok ? v : LoadGeneralForm(inForce)) << c.What;
    }
}

TEST(GeneralUnit, CloseStoresEveryControl)
{
    // Every control is set away from its default, so a field that is not stored would show up.
    // ShiftIndex 2 becomes ShiftStep 0.25.
    AnalyzerSettings s;
    GeneralFormValues v;
    v.Lpt2 = true;
    v.Input = InputMode::DataLines;
    v.BufferSize = 10000000;
    v.SampleDelay = 1000;
    v.ShiftIndex = 2;
    v.DrawMultiply = 20;
    v.TimeMarks = 3;
    v.ShowProgress = true;
    v.TriggerOn = true;
    v.TriggerSource = 0;
    v.Fall = false;
    v.Rise = true;
    v.PreTrigger = 50;
    v.TimeOut = 180;
    RecordingEffects effects;
    CloseGeneralForm(s, v, true, effects);
    EXPECT_EQ(s.PortBase, kLpt2Base);
    EXPECT_EQ(s.Input, InputMode::DataLines);
    EXPECT_EQ(s.BufferSize, 10000000);
    EXPECT_EQ(s.SampleDelay, 1000);
    EXPECT_EQ(s.ShiftStep, 0.25);
    EXPECT_EQ(s.DrawMultiply, 20);
    EXPECT_EQ(s.TimeMarks, 3);
    EXPECT_TRUE(s.ShowProgress);
    EXPECT_TRUE(s.TriggerEnabled);
    EXPECT_EQ(s.TriggerSource, 0);
    EXPECT_FALSE(s.TriggerFall);
    EXPECT_TRUE(s.TriggerRise);
    EXPECT_EQ(s.PreTrigger, 50);
    EXPECT_EQ(s.TimeOut, 180);
}

// Controls that hold nothing (a size or source the dialog could not show) keep the setting.
TEST(GeneralUnit, UncheckedGroupsKeepTheirSetting)
{
    AnalyzerSettings s;
    s.Input = InputMode::DataLines;
    s.BufferSize = 300000;
    s.TriggerSource = 12;
    RecordingEffects effects;
    // In data mode, source 12 is beyond the shown range of 0 to 8, and 300000 is not an offered
    // size. Both controls load empty, and closing leaves both settings as they were, with no
    // actions.
    EXPECT_EQ(CloseGeneralForm(s, LoadGeneralForm(s), true, effects), (GeneralCloseActions{false, false}));
    EXPECT_EQ(s.BufferSize, 300000);
    EXPECT_EQ(s.TriggerSource, 12);
}

// Opened after a failed allocation, the dialog only stores the size: its caller allocates.
TEST(GeneralUnit, CloseWithoutReallocationStoresTheSizeOnly)
{
    AnalyzerSettings s;
    GeneralFormValues v = LoadGeneralForm(s);
    v.BufferSize = 100000;
    RecordingEffects effects;
    // With the fifth argument false, Reallocate is still reported, but AllocMemory, changeTime and
    // ResetBtClick are left to the caller.
    EXPECT_TRUE(CloseGeneralForm(s, v, true, effects, false).Reallocate);
    EXPECT_EQ(s.BufferSize, 100000);
    EXPECT_EQ(effects.Calls, Calls{"Repaint"});
}

TEST(GeneralUnit, DefaultsChangeTheVisibleTabOnly)
{
    GeneralFormValues changed;
    changed.Lpt2 = true;
    changed.Input = InputMode::DataLines;
    changed.BufferSize = 200000;
    changed.SampleDelay = 9;
    changed.ShiftIndex = 3;
    changed.DrawMultiply = 7;
    changed.TimeMarks = 20;
    changed.ShowProgress = true;
    changed.TriggerOn = false;
    changed.TriggerSource = 2;
    changed.Fall = false;
    changed.Rise = true;
    changed.PreTrigger = 30;
    changed.TimeOut = 60;

    // The port tab's defaults are LPT1 and status lines. No other field changes.
    GeneralFormValues port = changed;
    port.Lpt2 = false;
    port.Input = InputMode::StatusLines;
    EXPECT_EQ(DefaultsForTab(changed, GeneralTab::Port), port);

    // The sampling defaults are a 1000000-sample buffer and no delay.
    GeneralFormValues sampling = changed;
    sampling.BufferSize = 1000000;
    sampling.SampleDelay = 0;
    EXPECT_EQ(DefaultsForTab(changed, GeneralTab::Sampling), sampling);

    // The view defaults are shift index 1, multiply 3, 10 time marks and no progress display.
    GeneralFormValues view = changed;
    view.ShiftIndex = 1;
    view.DrawMultiply = 3;
    view.TimeMarks = 10;
    view.ShowProgress = false;
    EXPECT_EQ(DefaultsForTab(changed, GeneralTab::View), view);

    // Not the defaults of a missing settings file: on, any line, both edges, 10 s.
    GeneralFormValues trigger = changed;
    trigger.TriggerOn = true;
    trigger.TriggerSource = kAnySource;
    trigger.Fall = true;
    trigger.Rise = true;
    trigger.PreTrigger = 5;
    trigger.TimeOut = 10;
    EXPECT_EQ(DefaultsForTab(changed, GeneralTab::Trigger), trigger);
}

// Edges holds fall, then rise. When a click leaves both unchecked, the other edge is checked
// again; any other state passes through unchanged.
TEST(GeneralUnit, OneEdgeStaysChecked)
{
    // The state given is the one after the click.
    EXPECT_EQ(FallClicked(false, false), (Edges{false, true}));
    EXPECT_EQ(FallClicked(false, true), (Edges{false, true}));
    EXPECT_EQ(FallClicked(true, false), (Edges{true, false}));
    EXPECT_EQ(RiseClicked(false, false), (Edges{true, false}));
    EXPECT_EQ(RiseClicked(true, false), (Edges{true, false}));
    EXPECT_EQ(RiseClicked(true, true), (Edges{true, true}));
}

TEST(GeneralUnit, SourcesFollowTheModeAndTheTriggerBox)
{
    // Each mode has five captions. In data mode they run from d7 down to d3.
    EXPECT_EQ(TriggerSourceCaptions(InputMode::DataLines), (std::array<std::string, 5>{"d7", "d6", "d5", "d4", "d3"}));
    EXPECT_EQ(TriggerSourceCaptions(InputMode::StatusLines),
              (std::array<std::string, 5>{"Busy", "ACK", "PE", "Sel", "Err"}));
    for (int line : {0, 2}) {
        EXPECT_TRUE(SourceEnabled(InputMode::DataLines, true, line));
        EXPECT_FALSE(SourceEnabled(InputMode::StatusLines, true, line));
        EXPECT_FALSE(SourceEnabled(InputMode::DataLines, false, line));
    }
    for (int line : {3, 7, int{kAnySource}}) {
        EXPECT_TRUE(SourceEnabled(InputMode::StatusLines, true, line));
        EXPECT_FALSE(SourceEnabled(InputMode::StatusLines, false, line));
    }
}

TEST(GeneralUnit, SpinTextBecomesANumberInRange)
{
    const struct
    {
        const char* Text;
        SpinRange Range;
        int Value;
    } cases[] = {
        {"25", kPreTriggerRange, 25},
        {"", kTimeOutRange, 5},
        {"abc", kDelayRange, 0},
        {"12x", kMultiplyRange, 1},
        {"-3", kTimeMarksRange, 3},
        {"2000", kDelayRange, 1000},
        {" 40 ", kTimeOutRange, 40},
        {"99999999999999999999", kTimeOutRange, 180},
        {"-99999999999999999999", kTimeOutRange, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinValueFromText(c.Text, c.Range), c.Value) << '"' << c.Text << '"';
}

// The effects on the real core: a new size is allocated and its duration shown; a new port claimed.
TEST(GeneralUnit, MainUnitEffectsReachTheCore)
{
    Analyzer analyzer;
    test::FakeCounter counter;
    test::ScriptFactory factory;
    PortUnit port(
        counter, [](bool) {}, factory.Make());
    test::RecordingPrompts prompts;
    MainUnit main(analyzer, port, prompts);
    // The rate must be set before AllocMemory, because the sampling duration shown in the status
    // panel is derived from it.
    analyzer.State.SampleRate = 1'000'000;
    ASSERT_EQ(main.AllocMemory(), AllocResult::Ok);

    int resets = 0;
    int repaints = 0;
    MainUnitCloseEffects effects(
        main, port, [&] { ++resets; }, [&] { ++repaints; });
    GeneralFormValues v = LoadGeneralForm(analyzer.Settings);
    v.BufferSize = 200000;
    v.Lpt2 = true;
    CloseGeneralForm(analyzer.Settings, v, true, effects);

    // The buffer holds the new size plus kBufferMargin. 200000 samples at 1 MHz give the 0.2 s
    // shown.
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), 200000u + kBufferMargin);
    EXPECT_EQ(main.View.StatusPanels[1], "Doba vzorkování: cca 0.2s");
    // A single factory call, made for the new port, is what makes Port() non-null.
    EXPECT_EQ(factory.Calls, 1);
    EXPECT_NE(port.Port(), nullptr);
    EXPECT_TRUE(main.View.GoEnabled);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(repaints, 1);
}

} // namespace
} // namespace pravex
