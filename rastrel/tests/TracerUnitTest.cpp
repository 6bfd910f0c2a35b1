#include "RecordingPrompts.h"
#include <rastrel/FormatSampleTime.h>
#include <rastrel/TracerPort.h>
#include <rastrel/TracerUnit.h>

#include <canvas/RecordingCanvas.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

namespace rastrel {
namespace {

// Script bytes 00 01 .. FF: with D = 0 the trigger wait reads 01 then 02 (bit 0 changes), so
// with P = 1 sample i is the byte 3 + 2i (mod 256).
portio::AnyPort Ramp()
{
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return portio::AnyPort{portio::ScriptedPort(bytes)};
}

// Bit 0 changes on every read: the quiet phase of any D > 1 never ends.
portio::AnyPort Restless()
{
    return portio::AnyPort{portio::ScriptedPort({0x00, 0x01})};
}

std::uint8_t Control(TracerUnit& unit)
{
    return portio::ReadPortByte(unit.Port(), 0x37A);
}

const TraceGeometry Window{669, 600}; // W - 81 even: the middle column is an exact sample

} // namespace

TEST(TracerUnit, StartUpSetsTheControlRegisterAndShutDownClearsIt)
{
    RecordingPrompts prompts;
    TracerUnit unit(Ramp(), prompts);
    ASSERT_EQ(Control(unit), portio::ScriptedPort::kInitialControl);
    unit.StartUp();
    EXPECT_EQ(Control(unit), 0x20);
    unit.ShutDown();
    EXPECT_EQ(Control(unit), 0x00);
}

TEST(TracerUnit, SampleReadsTheFieldsCapturesAndDrivesTheButton)
{
    RecordingPrompts prompts;
    TracerUnit unit(Ramp(), prompts);
    unit.StartUp();
    unit.txtInputPortChange("0x278");

    ASSERT_TRUE(unit.BeginSample({"0", "1", "1", false}));
    EXPECT_EQ(unit.View.SampleCaption, "Sampling");
    EXPECT_FALSE(unit.View.SampleEnabled);
    EXPECT_TRUE(unit.Capturing());
    EXPECT_EQ(unit.State().samplePeriod, 1);
    EXPECT_FALSE(unit.BeginSample({"0", "0", "1", false})) << "a second capture while one runs";
    EXPECT_EQ(unit.State().samplePeriod, 1);

    unit.RunCapture({});
    EXPECT_EQ(unit.State().TraceBuffer[0], 0) << "stored only when finished";
    EXPECT_EQ(unit.FinishSample(), CaptureResult::Captured);
    EXPECT_EQ(unit.View.SampleCaption, "Sample");
    EXPECT_TRUE(unit.View.SampleEnabled);
    EXPECT_FALSE(unit.Capturing());
    for (const int i : {0, 1, 2, 126, TraceSize - 1}) {
        EXPECT_EQ(unit.State().TraceBuffer[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(3 + 2 * i)) << i;
    }

    // The channel field picks the trigger bit, clamped to 1..8.
    EXPECT_EQ(unit.gbSampleClick({"0", "0", "9", false}), CaptureResult::Captured);
    EXPECT_EQ(unit.State().triggerMask, 0x80);
    EXPECT_EQ(unit.State().samplePeriod, 0);
}

TEST(TracerUnit, CancelStopsAHangingCaptureAndKeepsTheBuffer)
{
    // A restless trigger channel in the quiet phase, and a still port in the trigger wait (which
    // would otherwise poll five million times).
    struct Case
    {
        const char* phase;
        portio::AnyPort port;
        SampleFields fields;
    };
    Case cases[] = {
        {"quiet phase", Restless(), {"1000", "0", "1", false}},
        {"trigger wait", portio::AnyPort{portio::ScriptedPort({0x00})}, {"0", "0", "1", false}},
    };
    for (Case& c : cases) {
        RecordingPrompts prompts;
        double now = 0;
        TracerUnit unit(std::move(c.port), prompts, [&now] { return now += 1.0 / 86400.0; });
        unit.StartUp();
        int asked = 0;
        ASSERT_TRUE(unit.BeginSample(c.fields));
        // A measurement asked for during the capture waits for its end: the port is busy.
        unit.CalibrateReadTime();
        EXPECT_EQ(unit.State().readTimeUs, 0.6666) << c.phase;
        unit.RunCapture([&] { return ++asked == 100; });
        EXPECT_EQ(asked, 100) << c.phase;
        EXPECT_EQ(unit.FinishSample(), CaptureResult::Cancelled) << c.phase;
        EXPECT_DOUBLE_EQ(unit.State().readTimeUs, 1.0) << c.phase;
        EXPECT_EQ(unit.State().TraceBuffer, TraceBufferType{}) << c.phase;
        EXPECT_EQ(unit.View.SampleCaption, "Sample") << c.phase;
        EXPECT_TRUE(unit.View.SampleEnabled) << c.phase;
        EXPECT_FALSE(unit.Capturing()) << c.phase;
    }
}

TEST(TracerUnit, LabelsChangeOnlyWithTheirOwnValue)
{
    RecordingPrompts prompts;
    TracerUnit unit(Ramp(), prompts);
    unit.StartUp();
    EXPECT_EQ(unit.View.First, "0");
    EXPECT_EQ(unit.View.Mark1, "0");
    canvas::RecordingCanvas canvas;
    unit.FormPaint(canvas, Window);
    EXPECT_EQ(unit.View.First, "0.00 us");
    EXPECT_EQ(unit.View.NumSamples, "66.66 us");

    // A capture with P = 1 changes the times only at the next full repaint.
    ASSERT_EQ(unit.gbSampleClick({"0", "1", "1", false}), CaptureResult::Captured);
    unit.scrlDisplayScroll(500);
    EXPECT_EQ(unit.View.First, FormatSampleTime(500, 0.6666, 1));
    EXPECT_EQ(unit.View.NumSamples, "66.66 us");
    EXPECT_TRUE(unit.ViewPending());
    unit.ShowPendingView(canvas, Window);
    unit.cmdZoomOUTClick();
    EXPECT_EQ(unit.View.NumSamples, FormatSampleTime(200, 0.6666, 1));
    unit.ShowPendingView(canvas, Window);

    // The mouse sets both mark labels; an unset mark shows the time of -1 samples.
    unit.FormMouseUp(Window, MouseButton::Left, 60 + (Window.W - 81) / 2);
    EXPECT_EQ(unit.Display().mark1, 600);
    EXPECT_EQ(unit.View.Mark1, FormatSampleTime(600, 0.6666, 1));
    EXPECT_EQ(unit.View.Mark2, FormatSampleTime(-1, 0.6666, 1));
    unit.ShowPendingView(canvas, Window);

    // Dragged to the very end: nothing is drawn and "Start" keeps the view on screen. Mending a
    // damaged part draws that view too, and leaves the labels alone.
    canvas::RecordingCanvas expected;
    unit.RepaintShown(expected, Window);
    const std::string first = unit.View.First;
    unit.scrlDisplayScroll(ScrollMax);
    EXPECT_FALSE(unit.ViewPending());
    EXPECT_EQ(unit.Display().position, ScrollMax);
    canvas::RecordingCanvas mended;
    unit.RepaintShown(mended, Window);
    EXPECT_EQ(unit.View.First, first);
    EXPECT_EQ(mended.calls, expected.calls);

    // A full repaint shows the scroll bar's view and its time.
    unit.FormPaint(canvas, Window);
    EXPECT_EQ(unit.View.First, FormatSampleTime(ScrollMax, 0.6666, 1));
}

TEST(TracerUnit, ColourDialogStartsWithItsLastChoiceAndCancelKeepsTheColour)
{
    RecordingPrompts prompts;
    TracerUnit unit(Ramp(), prompts);
    prompts.colorAnswers = {canvas::Rgb{0xFFFF00}, std::nullopt, canvas::Rgb{0x123456}};
    unit.pnlForegroundColorClick();
    unit.pnlBackgroundColorClick();
    EXPECT_EQ(unit.View.Foreground, 0xFFFF00u);
    EXPECT_EQ(unit.View.Background, canvas::ColorBlack);
    unit.pnlBackgroundColorClick();
    EXPECT_EQ(unit.View.Background, 0x123456u);
    EXPECT_EQ(prompts.colorInitials, (std::vector<canvas::Rgb>{canvas::ColorBlack, 0xFFFF00, 0xFFFF00}));
}

TEST(TracerUnit, FileFailuresAreToldWithTheirName)
{
    RecordingPrompts prompts;
    TracerUnit unit(Ramp(), prompts);
    unit.Load1Click(); // cancelled
    unit.Save1Click();
    EXPECT_TRUE(prompts.errors.empty());
    prompts.openAnswer = "/nonexistent/in.rsq";
    unit.Load1Click();
    prompts.saveAnswer = "/nonexistent/out.rsq";
    unit.Save1Click();
    unit.cmdStatsClick("/nonexistent/stat.txt");
    ASSERT_EQ(prompts.errors.size(), 3u);
    EXPECT_NE(prompts.errors[0].find("/nonexistent/in.rsq"), std::string::npos);
    EXPECT_NE(prompts.errors[1].find("/nonexistent/out.rsq"), std::string::npos);
    EXPECT_NE(prompts.errors[2].find("/nonexistent/stat.txt"), std::string::npos);
}

TEST(OpenTracerPort, FallsBackToTheRealSpeedSimulatedPortWithAWarning)
{
    const portio::DeviceExists none = [](const std::string&) { return false; };
    struct Case
    {
        const char* selector;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {"script:/nonexistent/capture.bin", "Port \"script:/nonexistent/capture.bin\": "},
        {"ppdev:/nonexistent/parport9", "Port \"ppdev:/nonexistent/parport9\": cannot claim "},
        {"sim:250", ""},
    };
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        portio::AnyPort port = OpenTracerPort(c.selector, prompts, none);
        ASSERT_TRUE(std::holds_alternative<portio::SimulatedPort>(port)) << c.selector;
        if (*c.warning == '\0') {
            EXPECT_TRUE(prompts.warnings.empty()) << c.selector;
            EXPECT_EQ(std::get<portio::SimulatedPort>(port).readPeriodNs(), 250);
            continue;
        }
        ASSERT_EQ(prompts.warnings.size(), 1u) << c.selector;
        const std::string& text = prompts.warnings.front();
        EXPECT_EQ(text.rfind(c.warning, 0), 0u) << text;
        EXPECT_NE(text.find("\nUsing the simulated port instead."), std::string::npos) << text;
        EXPECT_EQ(std::get<portio::SimulatedPort>(port).readPeriodNs(), portio::SimulatedPort::kBusReadNs);
    }
}

} // namespace rastrel
