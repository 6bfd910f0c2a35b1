/*
 * Tests for the logic analyser's main unit, run against a fake counter, a scripted port factory,
 * recording prompts and a temporary settings directory. The first two tests call PrepareDataLines
 * directly on a register fake and check the exact port writes it makes. The MainUnitTest fixture
 * wires an Analyzer, a PortUnit and a MainUnit together, with an allocator whose limit the tests
 * can lower. These tests cover start-up, settings, port claiming, status-panel text and file
 * loading. GoTest starts the unit with a 100,000-sample buffer on the data lines and checks
 * captures, navigation, saving and shutdown.
 */
#include "CommaLocale.h"
#include "FakePlatform.h"
#include "RecordingPrompts.h"
#include <pravex/MainUnit.h>
#include <pravex/MeasureView.h>
#include <pravex/TimeAxis.h>
#include <testing/TempDir.h>

#include <profile/PrivateProfile.h>

#include <gtest/gtest.h>

#include <atomic>

namespace pravex {
namespace {

TEST(PrepareDataLines, PassesOnDirectionBitOrEchoedPatterns)
{
    // Each case sets how the fake register answers. Passes is true when either the direction bit
    // reads back set or both written patterns echo back.
    const struct
    {
        const char* What;
        bool KeepsDirectionBit;
        bool EchoesData;
        bool Passes;
    } cases[] = {
        {"direction bit reads back set, data answers nothing", true, false, true},
        {"bit 5 clear but both patterns come back", false, true, true},
        {"bit 5 clear and the data register answers 0", false, false, false},
    };
    for (const auto& c : cases) {
        test::RegisterPort port;
        port.KeepsDirectionBit = c.KeepsDirectionBit;
        port.EchoesData = c.EchoesData;
        // Whether or not the check passes, the same three writes are expected. The first goes to
        // the control register (base + 2), and 0x2C has bit 5 (0x20) set. The other two are the
        // data-register patterns.
        EXPECT_EQ(PrepareDataLines(port, 0x378), c.Passes) << c.What;
        // Never the extended control register of a port that has none (it reads 0xFF).
        for (const auto& [address, value] : port.Writes)
            EXPECT_NE(address, 0x77A) << c.What;
        const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected{{0x37A, 0x2C}, {0x378, 0x1A}, {0x378, 0xB4}};
        EXPECT_EQ(port.Writes, expected) << c.What;
    }
}

TEST(PrepareDataLines, SwitchesAnEcpPortToEpp)
{
    // The fake's extended control register sits at 0x77A, which is 0x378 + 0x402. Ecr is what it
    // reads before the write, and EcrAfterWrite is what it reads after one.
    test::RegisterPort ecp;
    ecp.Ecr = 0x15; // mode bits 01
    ecp.EcrAfterWrite = 0x35;
    EXPECT_TRUE(PrepareDataLines(ecp, 0x378));
    ASSERT_GE(ecp.Writes.size(), 2u);
    // The register is written twice, 0x34 and then 0x94, when the read-back after the first write
    // is 0x35.
    EXPECT_EQ(ecp.Writes[0], (std::pair<std::uint16_t, std::uint8_t>{0x77A, 0x34}));
    EXPECT_EQ(ecp.Writes[1], (std::pair<std::uint16_t, std::uint8_t>{0x77A, 0x94}));

    // Here the read-back after the first write is 0x34, so only the first write goes to 0x77A and
    // the next one goes to another register.
    test::RegisterPort other;
    other.Ecr = 0x01;
    other.EcrAfterWrite = 0x34; // not the answer of a real register: EPP is not selected
    PrepareDataLines(other, 0x378);
    EXPECT_EQ(other.Writes[0], (std::pair<std::uint16_t, std::uint8_t>{0x77A, 0x34}));
    EXPECT_NE(other.Writes[1].first, 0x77A);
}

class MainUnitTest : public ::testing::Test
{
protected:
    // The port gets the fake counter, a no-op callback and a scripted port. The main unit gets an
    // allocator that defers to Allocate, so each test can cap memory through AllocLimit.
    MainUnitTest()
        : port(
              counter, [](bool) {}, factory.Make()),
          main(analyzer, port, prompts, [this](Analyzer& a) { return Allocate(a); })
    {
        main.SetListener(&prompts);
    }

    // Simulates running out of memory for any size above AllocLimit. It resets BufferSize to the
    // size of the block still held, less 100, and reports failure. Otherwise it resizes the sample
    // buffer for real.
    bool Allocate(Analyzer& a)
    {
        if (a.Settings.BufferSize > AllocLimit) {
            a.Settings.BufferSize = static_cast<std::int32_t>(a.State.SampleBuffer.size()) - 100;
            return false;
        }
        return ResizeSampleBuffer(a);
    }

    // Writes one key into pravex.ini in the temporary directory before Start reads it.
    void Ini(const char* section, const char* key, const char* value)
    {
        profile::PrivateProfile(dir / "pravex.ini").WriteString(section, key, value);
    }

    StartUpResult Start(std::vector<std::string> args = {})
    {
        StartUpOptions options;
        options.WinDir = dir.path();
        options.Arguments = std::move(args);
        return main.StartUp(options);
    }

    // Members are built in this order, so counter, factory, prompts and analyzer exist before port
    // and main take references to them. AllocLimit is also set before any allocation runs.
    testsupport::TempDir dir;
    test::FakeCounter counter;
    test::ScriptFactory factory;
    test::RecordingPrompts prompts;
    Analyzer analyzer;
    PortUnit port;
    std::int32_t AllocLimit = kMaxBufferSize;
    MainUnit main;
};

TEST_F(MainUnitTest, AGivenRateIsRecordedWithTheCaptureWhenAskedFor)
{
    // A run of 100,000 samples measures 1,000 us on the fake counter: 100 MS/s, as a script played back
    // at the machine's speed does; the rate given on the command line is the capture's.
    Ini("sampling", "buffer size", "100000");
    // The same fixture starts twice, so the second run also checks that StartUp takes the option
    // afresh.
    for (const bool record : {false, true}) {
        StartUpOptions options;
        options.WinDir = dir.path();
        options.KnownRate = 1000000.0;
        options.RecordKnownRate = record;
        ASSERT_EQ(main.StartUp(options), StartUpResult::Run);
        EXPECT_EQ(analyzer.State.SampleRate, 1000000.0);
        ASSERT_EQ(main.GoBtClick(), CaptureOutcome::FreeRunning);
        // Without RecordKnownRate, the measured 1e8 replaces the given rate once a capture ends.
        // The frequency panel shows the rate times 0.001, so 1e8 becomes 100000kHz.
        EXPECT_EQ(analyzer.State.SampleRate, record ? 1000000.0 : 1e8) << record;
        EXPECT_EQ(main.View.StatusPanels[2], record ? "fvz = 1000kHz" : "fvz = 100000kHz");
    }
}

// A settings file too large to be one is named at start-up; the defaults apply and a close leaves
// the file as it was.
TEST_F(MainUnitTest, AnOversizeSettingsFileIsReportedAndLeftAlone)
{
    // One MiB of semicolons plus the section header is more than 1 MiB. The port=LPT2 key inside
    // the file must therefore not take effect.
    const std::string big = "[port]\nport=LPT2\n" + std::string(1 << 20, ';') + "\n";
    testsupport::WriteFile(dir / "pravex.ini", big);
    ASSERT_EQ(Start(), StartUpResult::Run);
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find((dir / "pravex.ini").string()), std::string::npos) << prompts.Errors[0];
    EXPECT_NE(prompts.Errors[0].find("1 MiB"), std::string::npos) << prompts.Errors[0];
    // The default LPT1 base applies, not LPT2 from the oversized file.
    EXPECT_EQ(analyzer.Settings.PortBase, kLpt1Base);
    main.ShutDown();
    EXPECT_EQ(testsupport::ReadFile(dir / "pravex.ini"), big);
}

// The factory refuses five claims. The user answers Retry, Retry and Cancel, so three dialogs
// appear, no port is held and Go stays disabled.
TEST_F(MainUnitTest, ClaimIsRetriedUntilTheUserGivesUp)
{
    analyzer.Settings.PortBase = kLpt2Base;
    factory.FailuresLeft = 5;
    prompts.PortErrorAnswers = {DialogResult::Retry, DialogResult::Retry, DialogResult::Cancel};
    main.SetLptPort();
    EXPECT_FALSE(main.View.GoEnabled);
    EXPECT_EQ(port.Port(), nullptr);
    ASSERT_EQ(prompts.PortErrors.size(), 3u);
    const auto& dialog = prompts.PortErrors[0];
    EXPECT_EQ(dialog.Lines[0], "Port LPT2 není přístupný!");
    EXPECT_EQ(dialog.Lines[1], "Zřejmě jej používá jiná aplikace");
    EXPECT_EQ(dialog.Lines[2], "nebo není nainstalovaný.");
    EXPECT_TRUE(dialog.ShowRetry && dialog.ShowCancel && !dialog.ShowOk);

    // The prompts recorder is reset. With one failure left, the second attempt after a single
    // Retry succeeds.
    prompts = {};
    factory.FailuresLeft = 1;
    prompts.PortErrorAnswers = {DialogResult::Retry};
    main.SetLptPort();
    EXPECT_TRUE(main.View.GoEnabled);
    EXPECT_NE(port.Port(), nullptr);
    EXPECT_EQ(prompts.PortErrors.size(), 1u);
}

TEST_F(MainUnitTest, StatusLinesWriteNothingAndDataLinesAreChecked)
{
    analyzer.Settings.Input = InputMode::StatusLines;
    main.SetLptPort();
    ASSERT_TRUE(main.View.GoEnabled);
    // In status-line mode the control register still holds its initial value and no data was read.
    // The port was left unwritten.
    auto& scripted = std::get<portio::ScriptedPort>(*port.Port());
    EXPECT_EQ(scripted.ReadPortByte(0x37A), portio::ScriptedPort::kInitialControl);
    EXPECT_EQ(scripted.dataCursor(), 0u);

    analyzer.Settings.Input = InputMode::DataLines;
    main.SetLptPort();
    EXPECT_TRUE(main.View.GoEnabled);
    EXPECT_TRUE(prompts.PortErrors.empty());
    // In data-line mode the port check leaves bit 5 of the control register (0x37A) set.
    EXPECT_EQ(portio::ReadPortByte(*port.Port(), 0x37A) & 0x20, 0x20);
}

TEST_F(MainUnitTest, StartUpCalibratesFillsAndShowsTheRate)
{
    Ini("sampling", "buffer size", "200000");
    counter.Step = 125000; // the 100000 calibration samples take 125 ms: 800 kS/s
    ASSERT_EQ(Start(), StartUpResult::Run);
    EXPECT_TRUE(main.View.GoEnabled);
    EXPECT_DOUBLE_EQ(analyzer.State.SampleRate, 800000.0);
    // The buffer holds the configured size plus kBufferMargin. The sampled indices, from first to
    // last sample, are all filled with 255.
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), 200000u + kBufferMargin);
    for (std::size_t i : {0u, 99999u, 100000u, 199999u})
        EXPECT_EQ(analyzer.State.SampleBuffer[i], 255) << i;
    EXPECT_EQ(main.View.StatusPanels[0], "Zoom = 1");
    // 200,000 samples at 800,000 per second take 0.25 s, shown to one decimal as 0.2s.
    EXPECT_EQ(main.View.StatusPanels[1], "Doba vzorkování: cca 0.2s");
    EXPECT_EQ(main.View.StatusPanels[2], "fvz = 800kHz");
    EXPECT_EQ(main.View.Plot.Times.DeltaTime, "unknown");
    EXPECT_EQ(main.View.Plot.Times.DeltaFreqz, "unknown");
    EXPECT_EQ(analyzer.State.ViewLast, 200000);
    EXPECT_EQ(analyzer.State.RingStart, 1);
}

TEST_F(MainUnitTest, ChangeTimeFormatsDurationAndRate)
{
    const struct
    {
        std::int32_t Size;
        double Rate;
        const char* Duration;
        const char* Frequency;
    } cases[] = {
        {1000000, 750000.0, "Doba vzorkování: cca 1.3s", "fvz = 750kHz"},
        {100000, 5000.0, "Doba vzorkování: cca 20.0s", "fvz =  5kHz"},
        {10000000, 1000.0, "Doba vzorkování: cca 10000s", "fvz =  1kHz"},
        {999900, 1000.0, "Doba vzorkování: cca 999.9s", "fvz =  1kHz"},
        {1000000, 1.5e7, "Doba vzorkování: cca 0.1s", "fvz = 15000kHz"},
        // A fast capture shows two significant digits instead of "0.0", in the read-outs' units so that the
        // text fits its panel.
        {1000000, 2.01e7, "Doba vzorkování: cca 50ms", "fvz = 20100kHz"},
        {1000000, 4.4e7, "Doba vzorkování: cca 23ms", "fvz = 44000kHz"},
        {10000000, 2.5e9, "Doba vzorkování: cca 4.0ms", "fvz = 2500000kHz"},
        {1000000, 1.0004e9, "Doba vzorkování: cca 1.0ms", "fvz = 1000400kHz"},
        {1000000, 1.7134e9, "Doba vzorkování: cca 584us", "fvz = 1713400kHz"},
        {15, 1e6, "Doba vzorkování: cca 15us", "fvz = 1000kHz"},
        {1, 1.7e9, "Doba vzorkování: cca 0.6ns", "fvz = 1700000kHz"},
    };
    // Duration is BufferSize divided by SampleRate. For example, 1,000,000 at 750,000 is 1.33 s,
    // shown as 1.3s, and 1,000,000 at 1.7134e9 is 583.6 us, shown as 584us. Durations of 10,000 s
    // or more show no decimals. Single-digit kHz values get an extra leading space.
    for (const auto& c : cases) {
        analyzer.Settings.BufferSize = c.Size;
        analyzer.State.SampleRate = c.Rate;
        main.changeTime();
        EXPECT_EQ(main.View.StatusPanels[1], c.Duration);
        EXPECT_EQ(main.View.StatusPanels[2], c.Frequency);
    }
    // A zero rate leaves the frequency panel as the last case set it.
    analyzer.State.SampleRate = 0;
    main.changeTime();
    EXPECT_EQ(main.View.StatusPanels[2], "fvz = 1700000kHz");
}

TEST_F(MainUnitTest, ChangeTimeKeepsThePointUnderACommaLocale)
{
    // Switches the process to a decimal-comma locale when one exists. The duration must still
    // print with a point.
    test::CommaLocale locale;
    if (!locale.Ok())
        GTEST_SKIP() << "no locale with a decimal comma";
    analyzer.Settings.BufferSize = 1000000;
    analyzer.State.SampleRate = 750000.0;
    main.changeTime();
    EXPECT_EQ(main.View.StatusPanels[1], "Doba vzorkování: cca 1.3s");
}

TEST_F(MainUnitTest, APortGivenForTheRunIsUsedButNotSaved)
{
    // The settings file names the direct device, which this environment refuses. StartUp succeeds
    // only because the option overrides it.
    Ini("port", "device", "direct"); // refused here, as the next test shows
    StartUpOptions options;
    options.WinDir = dir.path();
    options.PortDevice = "auto";
    ASSERT_EQ(main.StartUp(options), StartUpResult::Run);
    EXPECT_EQ(analyzer.Settings.PortDevice, "auto");
    main.ShutDown();
    // ShutDown writes settings back, but the device given for the run does not replace the saved
    // one.
    EXPECT_EQ(profile::PrivateProfile(dir / "pravex.ini").ReadString("port", "device", ""), "direct");
}

TEST_F(MainUnitTest, RegistersOutOfReachRefuseTheStart)
{
    Ini("port", "device", "direct");
    // The direct device is refused, so start-up stops after one dialog that offers OK only.
    EXPECT_EQ(Start(), StartUpResult::Refused);
    ASSERT_EQ(prompts.PortErrors.size(), 1u);
    EXPECT_EQ(prompts.PortErrors[0].Lines[0], "Program nepodporuje WIN NT!");
    EXPECT_TRUE(prompts.PortErrors[0].ShowOk && !prompts.PortErrors[0].ShowRetry);
}

TEST_F(MainUnitTest, StartUpWithAFileShowsItAndTakesItsColours)
{
    // A 1,000-sample capture with 1,100 bytes of 0x42, a ring start of 7 and a named, coloured
    // first line. It is written to disk and then passed as the start-up argument.
    Analyzer saved;
    saved.Settings.BufferSize = 1000;
    saved.State.SampleBuffer.assign(1100, 0x42);
    saved.State.SampleRate = 12345.0;
    saved.State.RingStart = 7;
    saved.State.Graph.Lines[0].Name = "CLK";
    saved.State.Graph.Lines[0].Color = 0x00FF00;
    ASSERT_TRUE(WriteCapture(saved, dir / "cap.pvx", prompts));

    Ini("sampling", "buffer size", "100000");
    ASSERT_EQ(Start({(dir / "cap.pvx").string()}), StartUpResult::Run);
    EXPECT_TRUE(main.StartedWithArgument);
    // The file's size replaces the 100,000 set in the settings file, and its colours are taken
    // without asking.
    EXPECT_EQ(analyzer.Settings.BufferSize, 1000);
    EXPECT_EQ(analyzer.State.RingStart, 7);
    EXPECT_EQ(analyzer.State.Graph.Lines[0].Name, "CLK");
    EXPECT_TRUE(prompts.ColorQuestions.empty());
    EXPECT_EQ(analyzer.State.ViewFirst, 1);
    EXPECT_EQ(analyzer.State.ViewLast, 1000);
    // At zoom 1 over the whole capture, zooming in and panning are offered, but zooming out is
    // not.
    EXPECT_TRUE(main.View.Plot.Buttons.Left && main.View.Plot.Buttons.Right && main.View.Plot.Buttons.Plus);
    EXPECT_FALSE(main.View.Plot.Buttons.Minus);
    EXPECT_EQ(main.View.StatusPanels[0], "Zoom = 1");
}

TEST_F(MainUnitTest, OutOfMemoryOpensTheSettingsDialog)
{
    // Asking for 10,000,000 samples against a limit of 1,000,000 makes the first allocation fail.
    // The dialog script then picks a size that fits.
    Ini("sampling", "buffer size", "10000000");
    AllocLimit = 1000000;
    prompts.SettingsDialog = [this] {
        analyzer.Settings.BufferSize = 1000000;
        return true;
    };
    ASSERT_EQ(Start(), StartUpResult::Run);
    EXPECT_EQ(prompts.Messages, std::vector<std::string>{"Málo paměti pro alokaci bufferu!"});
    EXPECT_EQ(prompts.SettingsDialogs, 1);
    EXPECT_EQ(analyzer.Settings.BufferSize, 1000000);
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), 1000000u + kBufferMargin);
    // Sample 999,999 is filled with 255 after the retry.
    EXPECT_EQ(analyzer.State.SampleBuffer[999999], 255);
}

TEST_F(MainUnitTest, UncuredAllocationKeepsTheBlockHeld)
{
    Ini("sampling", "buffer size", "10000000");
    AllocLimit = 1000000;
    // No SettingsDialog script is set, so the dialog reports cancel. The allocator's fallback
    // leaves the size of the block already held, 100,000, and the view spans it.
    ASSERT_EQ(Start(), StartUpResult::Run); // the dialog is cancelled
    EXPECT_EQ(prompts.SettingsDialogs, 1);
    EXPECT_EQ(analyzer.Settings.BufferSize, 100000);
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), 100000u + kBufferMargin);
    EXPECT_EQ(analyzer.State.ViewFirst, 1);
    EXPECT_EQ(analyzer.State.ViewLast, 100000);
}

TEST_F(MainUnitTest, NoMemoryForTheSmallestBufferEndsTheProgram)
{
    // Even the first allocation fails under a limit of 50,000. Start-up ends with OutOfMemory and
    // never offers the dialog.
    AllocLimit = 50000;
    EXPECT_EQ(Start(), StartUpResult::OutOfMemory);
    EXPECT_EQ(prompts.Messages, std::vector<std::string>{"Málo paměti pro alokaci bufferu!"});
    EXPECT_EQ(prompts.SettingsDialogs, 0);
}

TEST_F(MainUnitTest, FileTooLargeForMemoryIsNotRead)
{
    // The saved capture needs 200,000 samples, more than the 150,000 limit set after start-up.
    Analyzer saved;
    saved.Settings.BufferSize = 200000;
    saved.State.SampleBuffer.assign(200100, 0x42);
    saved.State.SampleRate = 1000.0;
    saved.State.RingStart = 190000;
    ASSERT_TRUE(WriteCapture(saved, dir / "big.pvx", prompts));

    Ini("sampling", "buffer size", "100000");
    ASSERT_EQ(Start(), StartUpResult::Run);
    AllocLimit = 150000;
    // The user gets out of the failure by choosing a size that fits, but not the file's.
    prompts.SettingsDialog = [this] {
        analyzer.Settings.BufferSize = 120000;
        return true;
    };
    // The allocation for the file fails, so the user's 120,000 is allocated instead. The file is
    // not read: the ring start resets to 1 and the buffer holds 255 rather than the file's 0x42.
    EXPECT_EQ(main.OpenCapture(dir / "big.pvx"), ReadResult::NoMemory);
    EXPECT_EQ(prompts.Messages, std::vector<std::string>{"Málo paměti pro alokaci bufferu!"});
    EXPECT_EQ(analyzer.Settings.BufferSize, 120000);
    EXPECT_EQ(analyzer.State.SampleBuffer.size(), 120000u + kBufferMargin);
    EXPECT_EQ(analyzer.State.RingStart, 1);
    EXPECT_EQ(analyzer.State.SampleBuffer[0], 255);
}

TEST_F(MainUnitTest, WaitingTextNamesEdgeAndLine)
{
    const struct
    {
        InputMode Input;
        std::uint8_t Source;
        bool Fall;
        bool Rise;
        std::int32_t TimeOut;
        const char* Text;
    } cases[] = {
        {InputMode::DataLines, 7, true, false, 15, "Čekám na SESTUPNOU hranu na \"d7\"... (max. 15s)"},
        {InputMode::DataLines, 0, false, true, 5, "Čekám na VZESTUPNOU hranu na \"d0\"... (max. 5s)"},
        {InputMode::DataLines, 8, true, true, 180, "Čekám na ZMĚNU na některém ze vstupů... (max. 180s)"},
        {InputMode::StatusLines, 7, true, true, 10, "Čekám na ZMĚNU na \"Busy\"... (max. 10s)"},
        {InputMode::StatusLines, 3, true, false, 10, "Čekám na SESTUPNOU hranu na \"Err\"... (max. 10s)"},
        {InputMode::StatusLines, 1, true, false, 10, "Čekám na SESTUPNOU hranu na některém ze vstupů... (max. 10s)"},
        {InputMode::DataLines, 2, false, false, 10, "Čekám na \"d2\"... (max. 10s)"},
    };
    // The text depends on the edges chosen. Both edges give "ZMĚNU", one edge names it, and
    // neither gives just the line. Data source 8 and status source 1 are worded as "některém ze
    // vstupů", and status sources 7 and 3 are named Busy and Err.
    for (const auto& c : cases) {
        analyzer.Settings.Input = c.Input;
        analyzer.Settings.TriggerSource = c.Source;
        analyzer.Settings.TriggerFall = c.Fall;
        analyzer.Settings.TriggerRise = c.Rise;
        analyzer.Settings.TimeOut = c.TimeOut;
        EXPECT_EQ(main.WaitingText(), c.Text);
    }
}

class GoTest : public MainUnitTest
{
protected:
    // Each GoTest starts with 100,000 samples on the data lines. OnRefresh copies panel 0 at each
    // refresh, so panelDuringCapture holds the text shown at the latest refresh during a capture.
    void SetUp() override
    {
        Ini("sampling", "buffer size", "100000");
        Ini("port", "input", "data links");
        ASSERT_EQ(Start(), StartUpResult::Run);
        prompts.OnRefresh = [this] { panelDuringCapture = main.View.StatusPanels[0]; };
    }
    std::string panelDuringCapture;
};

TEST_F(GoTest, TriggeredCaptureShowsTheWaitingTextThenZoom)
{
    // d7 reads high twice and then low, which gives a falling edge on d7.
    factory.Script = {0x80, 0x80, 0x00};
    main.SetLptPort(); // a fresh script (the port check read the data register twice)
    auto& s = analyzer.Settings;
    s.TriggerEnabled = true;
    s.TriggerSource = 7;
    s.TriggerFall = true;
    s.TriggerRise = false;
    s.TimeOut = 15;
    analyzer.State.ViewFirst = 500;
    analyzer.State.Zoom = 4;
    counter.Step = 100000;

    EXPECT_EQ(main.GoBtClick(), CaptureOutcome::Triggered);
    EXPECT_EQ(panelDuringCapture, "Čekám na SESTUPNOU hranu na \"d7\"... (max. 15s)");
    EXPECT_EQ(main.View.StatusPanels[0], "Zoom = 1");
    EXPECT_TRUE(main.View.GoEnabled);
    // Finishing a capture resets the view to all 100,000 samples at zoom 1, whatever ViewFirst and
    // Zoom were before.
    EXPECT_EQ(analyzer.State.ViewFirst, 1);
    EXPECT_EQ(analyzer.State.ViewLast, 100000);
    EXPECT_EQ(analyzer.State.Zoom, 1.0);
    // The edge lies between logical samples PreCount and PreCount + 1, where d7 drops from 0x80 to
    // 0x00.
    EXPECT_EQ(LogicalSample(analyzer, main.Sampler.Work.PreCount + 1), 0x00);
    EXPECT_EQ(LogicalSample(analyzer, main.Sampler.Work.PreCount), 0x80);
    EXPECT_EQ(main.View.StatusPanels[2], "fvz = " + FormatReal(analyzer.State.SampleRate * 0.001, 0) + "kHz");
    EXPECT_EQ(prompts.Repaints, 1);
}

TEST_F(GoTest, ViewChangesDuringACaptureLeaveItsStatusText)
{
    analyzer.Settings.TriggerEnabled = true;
    // BeginCapture alone puts the waiting text in panel 0, and RunCapture is never called.
    ASSERT_TRUE(main.BeginCapture());
    const std::string waiting = main.WaitingText();
    EXPECT_EQ(main.View.StatusPanels[0], waiting);
    main.PlusBtClick();
    EXPECT_DOUBLE_EQ(analyzer.State.Zoom, 2.0); // the view itself changes
    main.WheelZoom(100, true);
    main.MinusBtClick();
    main.ResetBtClick();
    // Zoom, wheel, minus and reset change the view but leave panel 0 alone while the capture runs.
    EXPECT_EQ(main.View.StatusPanels[0], waiting);
    main.FinishCapture();
    main.PlusBtClick();
    // After FinishCapture the zoom text returns. Reset left zoom at 1, so plus gives 2.
    EXPECT_EQ(main.View.StatusPanels[0], "Zoom = 2");
}

TEST_F(GoTest, FreeRunningCaptureKeepsTimeOrder)
{
    // A free-running capture reorders the ring, so RingStart becomes 1 after it.
    analyzer.State.RingStart = 9;
    EXPECT_EQ(main.GoBtClick(), CaptureOutcome::FreeRunning);
    EXPECT_EQ(analyzer.State.RingStart, 1);
    EXPECT_EQ(panelDuringCapture, "Vzorkuji, čekejte...");
}

TEST_F(GoTest, StatusSourceOfADataLineStillWatchesThatBit)
{
    analyzer.Settings.Input = InputMode::StatusLines;
    analyzer.Settings.TriggerEnabled = true;
    analyzer.Settings.TriggerSource = 1;
    // Bit 1 goes from 0 to 1 in the script. Source 1 in status mode is worded as any input, but
    // the mask 0x0202 still selects bit 1 in both bytes.
    factory.Script = {0x00, 0x02};
    main.SetLptPort();
    EXPECT_EQ(main.GoBtClick(), CaptureOutcome::Triggered);
    EXPECT_EQ(panelDuringCapture, "Čekám na SESTUPNOU hranu na některém ze vstupů... (max. 15s)");
    EXPECT_EQ(main.Sampler.Work.TriggerMask, 0x0202);
}

TEST_F(GoTest, NeitherEdgeSamplesNothing)
{
    analyzer.Settings.TriggerEnabled = true;
    analyzer.Settings.TriggerFall = false;
    analyzer.Settings.TriggerRise = false;
    // With neither edge selected, no sampling happens. The marked byte and the view survive, and
    // the plot is repainted once.
    analyzer.State.SampleBuffer[5] = 7;
    EXPECT_EQ(main.GoBtClick(), CaptureOutcome::NothingSampled);
    EXPECT_EQ(analyzer.State.SampleBuffer[5], 7);
    EXPECT_EQ(analyzer.State.ViewLast, 100000);
    EXPECT_EQ(prompts.Repaints, 1);
    EXPECT_TRUE(main.View.GoEnabled);
}

TEST_F(GoTest, AStoppedCaptureIsKeptOnlyAfterAFullPassOverTheBuffer)
{
    // The stop flag is up from the start: each routine stops at its first look, after 4096 reads.
    const struct
    {
        const char* What;
        std::int32_t Size;
        bool Trigger;
        CaptureOutcome Outcome;
    } cases[] = {
        {"waiting for a trigger, the ring went round", 100, true, CaptureOutcome::Stopped},
        {"waiting for a trigger, the ring not yet full", 10000, true, CaptureOutcome::Dropped},
        {"free running, stopped before the end", 10000, false, CaptureOutcome::Dropped},
    };
    // With the stop flag up before RunCapture, each routine reads 4,096 samples and stops. A
    // 100-sample ring has then gone round, but 10,000 samples were never filled.
    const std::atomic<bool> stop{true};
    factory.Script = {0x00}; // no rising edge ever
    for (const auto& c : cases) {
        auto& s = analyzer.Settings;
        s.BufferSize = c.Size;
        // Reallocates for this case's size before the port is reset for a fresh script.
        ASSERT_EQ(main.AllocMemory(), AllocResult::Ok);
        s.TriggerEnabled = c.Trigger;
        s.TriggerSource = 3;
        s.TriggerFall = false;
        s.TriggerRise = true;
        main.SetLptPort();
        std::fill(analyzer.State.SampleBuffer.begin(), analyzer.State.SampleBuffer.end(), 0x55);
        analyzer.State.RingStart = 7;
        const double rate = analyzer.State.SampleRate;

        ASSERT_TRUE(main.BeginCapture()) << c.What;
        EXPECT_TRUE(main.View.Capturing);
        // A second BeginCapture while one is running is refused.
        EXPECT_FALSE(main.BeginCapture()) << "one capture at a time";
        main.RunCapture(&stop);
        EXPECT_EQ(main.FinishCapture(), c.Outcome) << c.What;
        EXPECT_FALSE(main.View.Capturing);
        EXPECT_TRUE(main.View.GoEnabled);
        if (c.Outcome == CaptureOutcome::Stopped) {
            EXPECT_EQ(main.View.StatusPanels[0], "Vzorkování zastaveno");
            EXPECT_EQ(analyzer.State.RingStart, 1);
            EXPECT_NE(LogicalSample(analyzer, 1), 0x55) << "the ring as sampled";
        } else {
            EXPECT_EQ(main.View.StatusPanels[0], "Vzorkování zastaveno, buffer se nezaplnil: záznam zahozen");
            EXPECT_EQ(analyzer.State.RingStart, 7) << c.What;
            EXPECT_EQ(analyzer.State.SampleBuffer[0], 0x55) << c.What;
            EXPECT_EQ(analyzer.State.SampleRate, rate);
        }
    }
}

TEST_F(GoTest, EdgeKeysCentreTheViewOnTheNextEdgeOfTheChannelUnderTheMouse)
{
    // d7 rises at sample 70,000 and falls at 90,000; d6 never changes.
    auto& buffer = analyzer.State.SampleBuffer;
    // Buffer indices 69,999 to 89,998 hold 0x80. As one-based samples, d7 is high from 70,000 to
    // 89,999.
    std::fill(buffer.begin(), buffer.end(), 0x00);
    std::fill(buffer.begin() + 69999, buffer.begin() + 89999, 0x80);
    analyzer.State.RingStart = 1;
    analyzer.State.PlotRight = 534;
    BandGeometry(analyzer.State.Graph, main.View.Plot, 259);
    analyzer.State.ViewFirst = 1001;
    analyzer.State.ViewLast = 2000;
    // Ten pixels below a band's top lies inside that channel, and the y position picks which
    // channel is searched.
    const int d7 = analyzer.State.Graph.Lines[7].Top + 10;
    const int d6 = analyzer.State.Graph.Lines[6].Top + 10;

    EXPECT_FALSE(main.JumpToEdge(d6, true)) << "no edge on d6";
    EXPECT_FALSE(main.JumpToEdge(-50, true)) << "over no channel";
    ASSERT_TRUE(main.JumpToEdge(d7, true));
    // The view is 1,000 samples wide, so centring on the edge at 70,000 puts ViewFirst at 70,000 −
    // 500.
    EXPECT_EQ(analyzer.State.ViewFirst, 69500);
    ASSERT_TRUE(main.JumpToEdge(d7, true));
    EXPECT_EQ(analyzer.State.ViewFirst, 89500);
    EXPECT_FALSE(main.JumpToEdge(d7, true)) << "the last edge";
    // Searching backwards from the view centred near 90,000 finds the rising edge again.
    ASSERT_TRUE(main.JumpToEdge(d7, false));
    EXPECT_EQ(analyzer.State.ViewFirst, 69500);
}

TEST_F(GoTest, ShowSampleCentresAtTheSameZoomAndPlacesCursor1)
{
    analyzer.State.PlotRight = 534;
    analyzer.State.ViewFirst = 1001;
    analyzer.State.ViewLast = 2000;
    analyzer.State.Zoom = 100.0;
    main.View.Plot.Cursors.Cursor2Sample = 40001;
    main.View.Plot.Cursors.Cursor2Shown = true;

    main.ShowSample(50001);
    // The view keeps its 1,000-sample width and centres on 50,001: 50,001 − 500 = 49,501, through
    // 50,500.
    EXPECT_EQ(analyzer.State.ViewFirst, 49501);
    EXPECT_EQ(analyzer.State.ViewLast, 50500);
    EXPECT_DOUBLE_EQ(analyzer.State.Zoom, 100.0);
    EXPECT_EQ(main.View.Plot.Cursors.Cursor1Sample, 50001);
    EXPECT_TRUE(main.View.Plot.Cursors.Cursor1Shown);
    EXPECT_TRUE(main.View.Plot.Buttons.ZoomSel) << "both cursors are placed now";
    EXPECT_NE(main.View.Plot.Times.DeltaTime, kUnknownText) << "the read-out follows the new cursor";

    // A sample past the end (a result of another capture) goes no further than the last one.
    main.ShowSample(250000);
    // 250,000 clamps to sample 100,000, and the view starts 500 before it.
    EXPECT_EQ(analyzer.State.ViewFirst, 99500);
    EXPECT_EQ(main.View.Plot.Cursors.Cursor1Sample, 100000);

    // With the cursor function off only the view moves.
    main.timesClick();
    main.ShowSample(20001);
    EXPECT_EQ(analyzer.State.ViewFirst, 19501);
    EXPECT_FALSE(main.View.Plot.Cursors.Cursor1Shown);
}

TEST_F(GoTest, CursorsBeyondTheEndOfANewCaptureAreRemoved)
{
    Analyzer shorter;
    shorter.Settings.BufferSize = 1000;
    shorter.State.SampleBuffer.assign(1000 + kBufferMargin, 0);
    shorter.State.SampleRate = 1e6;
    ASSERT_TRUE(WriteCapture(shorter, dir / "short.pvx", prompts));
    CursorState& c = main.View.Plot.Cursors;
    // Places both cursors, enables the zoom-to-selection button and recomputes the time read-outs
    // from them.
    const auto place = [&](std::int32_t s1, std::int32_t s2) {
        c.Cursor1Sample = s1;
        c.Cursor2Sample = s2;
        c.Cursor1Shown = c.Cursor2Shown = true;
        main.View.Plot.Buttons.ZoomSel = true;
        WriteTime(analyzer.State, main.View.Plot);
    };

    // Cursors the next capture holds stay: the same place is measured again.
    place(101, 90001);
    // A new 100,000-sample capture still contains both cursors, so they are kept.
    ASSERT_EQ(main.GoBtClick(), CaptureOutcome::FreeRunning);
    EXPECT_TRUE(c.Cursor1Shown && c.Cursor2Shown);
    EXPECT_EQ(c.Cursor2Sample, 90001);

    // A shorter capture ends before cursor 2: neither stays, and nothing is measured from it.
    ASSERT_EQ(main.OpenCapture(dir / "short.pvx"), ReadResult::Loaded);
    EXPECT_FALSE(c.Cursor1Shown || c.Cursor2Shown);
    EXPECT_FALSE(main.View.Plot.Buttons.ZoomSel);
    EXPECT_EQ(main.View.Plot.Times.DeltaTime, kUnknownText);
    EXPECT_EQ(main.View.Plot.Times.DeltaFreqz, kUnknownText);
    // With both cursors removed, the panel span covers the whole 1,000-sample capture.
    EXPECT_EQ(PanelSpan(analyzer, main.View.Plot), (SampleSpan{0, 1000}));

    // Inside the short capture they stay.
    place(11, 1000);
    ASSERT_EQ(main.OpenCapture(dir / "short.pvx"), ReadResult::Loaded);
    EXPECT_TRUE(c.Cursor1Shown && c.Cursor2Shown);
    // Cursors at 11 and 1,000 give a span starting at 10 and ending at 1,000.
    EXPECT_EQ(PanelSpan(analyzer, main.View.Plot), (SampleSpan{10, 1000}));
}

TEST_F(GoTest, SaveAsAsksBeforeReplacingAFile)
{
    const auto path = dir / "c.pvx";
    ASSERT_TRUE(main.Saveas1Click(path)); // new file: no question
    EXPECT_TRUE(prompts.OverwriteQuestions.empty());
    testsupport::WriteFile(path, "old");
    for (DialogResult answer : {DialogResult::No, DialogResult::Cancel}) {
        prompts.OverwriteAnswer = answer;
        // Both No and Cancel refuse the save and leave the existing file untouched.
        EXPECT_FALSE(main.Saveas1Click(path));
        EXPECT_EQ(testsupport::ReadFile(path), "old");
    }
    prompts.OverwriteAnswer = DialogResult::Yes;
    EXPECT_TRUE(main.Saveas1Click(path));
    // Saving this capture writes 205 bytes. There are three questions in all: No, Cancel and Yes.
    EXPECT_EQ(testsupport::ReadFile(path).size(), 205u);
    ASSERT_EQ(prompts.OverwriteQuestions.size(), 3u);
    EXPECT_EQ(prompts.OverwriteQuestions[0][0], path.string());
    EXPECT_EQ(prompts.OverwriteQuestions[0][2], "Přepsat soubor?");
}

TEST_F(GoTest, ExportWritesTheLinesOfTheCaptureInTheFormatOfTheName)
{
    // A status capture stays a status capture when the settings later turn to the data lines.
    analyzer.Settings.Input = InputMode::StatusLines;
    ASSERT_EQ(main.GoBtClick(), CaptureOutcome::FreeRunning);
    // The capture records which lines it sampled, and export follows that, not the current
    // setting.
    EXPECT_EQ(analyzer.State.CaptureLines, InputMode::StatusLines);
    analyzer.Settings.Input = InputMode::DataLines;
    ASSERT_TRUE(main.Export1Click(dir / "c.vcd"));
    const std::string vcd = testsupport::ReadFile(dir / "c.vcd");
    EXPECT_NE(vcd.find(" Busy $end"), std::string::npos);
    EXPECT_EQ(vcd.find(" d0 $end"), std::string::npos);
    ASSERT_TRUE(main.Export1Click(dir / "c.sr"));
    // The .sr export is a zip archive, so it begins with "PK". The format follows the file
    // extension.
    EXPECT_EQ(testsupport::ReadFile(dir / "c.sr").substr(0, 2), "PK");

    // An existing file only after "Ano"; a failed write is shown.
    prompts.OverwriteAnswer = DialogResult::No;
    EXPECT_FALSE(main.Export1Click(dir / "c.vcd"));
    EXPECT_EQ(testsupport::ReadFile(dir / "c.vcd"), vcd);
    EXPECT_EQ(prompts.OverwriteQuestions.size(), 1u);
    // Writing into a missing directory fails, and the error names that path.
    EXPECT_FALSE(main.Export1Click(dir / "missing" / "c.vcd"));
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find("missing"), std::string::npos);
}

TEST_F(GoTest, ShutDownWritesSettingsButNotColours)
{
    analyzer.Settings.WindowWidth = 777;
    analyzer.State.Graph.Lines[0].Name = "X";
    // ShutDown releases the port and saves the window width, but line names are not written to the
    // settings file.
    main.ShutDown();
    EXPECT_EQ(port.Port(), nullptr);
    profile::PrivateProfile ini(dir / "pravex.ini");
    EXPECT_EQ(ini.ReadInteger("window", "width", 0), 777);
    EXPECT_FALSE(ini.Find("names", "name0"));
}

} // namespace
} // namespace pravex
