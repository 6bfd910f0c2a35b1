#include <pravex/TimeAxis.h>
#include <pravex/TracePaint.h>

#include "RecordingTraceCanvas.h"

#include <gtest/gtest.h>

#include <sstream>

#include <cmath>
#include <string>
#include <vector>

namespace pravex {
namespace {

using test::RecordingTraceCanvas;

constexpr int kPaintBoxHeight = 259; // axis bar at rows 227..228, ticks from 229, labels at 239

Analyzer MakeAnalyzer(std::int32_t bufferSize, double rate, int timeMarks)
{
    Analyzer a;
    a.Settings.BufferSize = bufferSize;
    a.Settings.TimeMarks = timeMarks;
    a.State.SampleRate = rate;
    a.State.PlotRight = 580;
    a.State.ViewFirst = 1;
    a.State.ViewLast = bufferSize;
    return a;
}

/// Axis of a paint: band geometry first, as the paint does, then the axis alone.
RecordingTraceCanvas PaintAxis(Analyzer& a, PlotView& view)
{
    BandGeometry(a.State.Graph, view, kPaintBoxHeight);
    RecordingTraceCanvas canvas;
    TimeAxisPaint(a, view, canvas);
    return canvas;
}

TEST(MarkStepFor, RoundsToOneDigitBelowASecondAndToWholeSecondsAbove)
{
    const struct
    {
        double InView;
        int TimeMarks;
        double Rate, Expected;
    } cases[] = {
        {1000000, 3, 100000, 3.0}, // 3.333 s
        {50000, 3, 1000000, 0.02}, // 0.01667 s
        {0.0234, 1, 1, 0.02},      {0.095, 1, 1, 0.1},
        {0.96, 1, 1, 1.0},         {2.5, 1, 1, 2.0}, // halves go to the even neighbour
        {0.35, 1, 1, 0.4},
    };
    for (const auto& c : cases) {
        const auto step = MarkStepFor(c.InView, c.TimeMarks, c.Rate);
        ASSERT_TRUE(step.has_value()) << c.InView;
        EXPECT_NEAR(*step, c.Expected, 1e-12) << c.InView << " / " << c.TimeMarks << " / " << c.Rate;
    }
    EXPECT_FALSE(MarkStepFor(1000, 10, 0.0).has_value());
}

TEST(TimeAxisPaint, MarksAndLabelsInSecondsOrMilliseconds)
{
    const struct
    {
        std::int32_t BufferSize, ViewFirst, ViewLast;
        double Rate;
        int TimeMarks;
        std::vector<std::string> Labels;
        const char* XLabel;
    } cases[] = {
        {1000000, 1, 1000000, 100000, 3, {"0", "3", "6", "9"}, "-> čas [s]"},
        {100000, 1, 50000, 1000000, 3, {"0", "20", "40"}, "-> čas [ms]"},
        // Starting after sample 1: the first mark may lie up to 0.05 step before the view's start. The
        // label of the last mark ("1100" at column 577) would be cut by the plot's edge and is left out.
        {200000,
         10490,
         110489,
         100000,
         10,
         {"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"},
         "-> čas [ms]"},
    };
    for (const auto& c : cases) {
        Analyzer a = MakeAnalyzer(c.BufferSize, c.Rate, c.TimeMarks);
        a.State.ViewFirst = c.ViewFirst;
        a.State.ViewLast = c.ViewLast;
        PlotView view;
        view.XLabel = "unset";
        auto canvas = PaintAxis(a, view);
        std::vector<std::string> labels;
        for (const auto& text : canvas.Only("text "))
            labels.push_back(text.substr(text.rfind(' ') + 1));
        EXPECT_EQ(labels, c.Labels) << c.ViewFirst << ".." << c.ViewLast;
        EXPECT_EQ(view.XLabel, c.XLabel);
        EXPECT_EQ(canvas.Only("rect ").front(), "rect 30 227 581 229");
    }
}

TEST(TimeAxisPaint, LabelsThatWouldOverlapAreLeftOutButEveryMarkStays)
{
    // 40 marks over 550 columns, 14 pixels apart, with labels such as "0.0012" (36 pixels): every
    // third label fits.
    Analyzer a = MakeAnalyzer(1000000, 1e6, 40);
    a.State.ViewFirst = 1001;
    a.State.ViewLast = 1400;
    PlotView view;
    auto canvas = PaintAxis(a, view);
    const auto ticks = canvas.Only("line ");
    const auto texts = canvas.Only("text ");
    ASSERT_GT(ticks.size(), 20u);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_LT(texts.size(), ticks.size());
    int end = -1000;
    for (const auto& text : texts) {
        std::istringstream in(text.substr(5));
        int x = 0, y = 0;
        std::string label;
        in >> x >> y >> label;
        EXPECT_GT(x, end) << text; // starts clear of the label before it
        end = x + RecordingTraceCanvas::kCharWidth * static_cast<int>(label.size());
    }
}

TEST(TimeAxisPaint, TicksSitUnderTheirSampleAndLabelsAreCentred)
{
    Analyzer a = MakeAnalyzer(1000000, 100000, 3);
    PlotView view;
    auto canvas = PaintAxis(a, view);
    const auto& calls = canvas.calls();
    // Mark "3" (sample 300 001) is at column 196; its label, 6 pixels wide, starts 3 to the left.
    const auto tick = std::find(calls.begin(), calls.end(), "move 196 229");
    ASSERT_NE(tick, calls.end());
    EXPECT_EQ(*(tick + 1), "line 196 237");
    EXPECT_EQ(*(tick + 2), "brush c0c0c0");
    EXPECT_EQ(*(tick + 3), "text 193 239 3");
}

TEST(TimeAxisPaint, TriggerWedgeIsRedAndPointsAtThePreTriggerSample)
{
    Analyzer a = MakeAnalyzer(100000, 1000000, 10);
    a.Settings.TriggerEnabled = true;
    a.Settings.PreTrigger = 5;
    PlotView view;
    auto canvas = PaintAxis(a, view);
    const auto& calls = canvas.calls();
    const auto red = std::find(calls.begin(), calls.end(), "pen ff0000 1");
    ASSERT_NE(red, calls.end());
    // Sample 5001 at 550 columns for 100 000 samples: 27.5 columns from the start, rounded to 28.
    std::vector<std::string> wedge(red + 1, red + 15);
    std::vector<std::string> expected;
    for (int j = -3; j <= 3; ++j) {
        expected.push_back("move 59 229");
        expected.push_back("line " + std::to_string(59 + j) + " 237");
    }
    EXPECT_EQ(wedge, expected);
    EXPECT_EQ(*(red + 15), "pen 000000 1");

    a.Settings.TriggerEnabled = false;
    auto off = PaintAxis(a, view);
    EXPECT_TRUE(off.Only("pen ff0000").empty());
}

TEST(TimeAxisPaint, WithoutARateTheAxisIsABareBar)
{
    // Before the first measurement there is no step to walk by: no marks, and xlabel keeps its caption.
    Analyzer a = MakeAnalyzer(100000, 0.0, 10);
    PlotView view;
    view.XLabel = "-> čas [ms]";
    auto canvas = PaintAxis(a, view);
    EXPECT_EQ(canvas.Only("rect "), (std::vector<std::string>{"rect 30 227 581 229"}));
    EXPECT_TRUE(canvas.Only("text ").empty());
    EXPECT_TRUE(canvas.Only("line ").empty());
    EXPECT_EQ(view.XLabel, "-> čas [ms]");

    // A step from an earlier paint is kept, but it cannot be walked without a rate either.
    view.MarkStep = 0.01;
    a.State.ViewFirst = 5000;
    auto stale = PaintAxis(a, view);
    EXPECT_TRUE(stale.Only("text ").empty());
    EXPECT_DOUBLE_EQ(view.MarkStep, 0.01);
}

TEST(WriteTime, TextsAndColourOfTheReadOuts)
{
    const struct
    {
        double Rate;
        std::int32_t Cursor1, Cursor2; // samples
        const char* Time;
        TColor Color;
        const char* Freq;
    } cases[] = {
        {1000000, 70, 70, "0 us", clRed, "nedef."},
        {1000, 70, 72, "2 ms", clRed, "500 Hz"},
        {2000000, 70, 73, "1.5 us", clRed, "666.667 kHz"},
        {1000, 72, 70, "-2 ms", clRed, "500 Hz"},
        {10000000, 1, 21, "2 us", clBlack, "500 kHz"},
        {100, 1, 501, "5 s", clBlack, "0.2 Hz"},
        // Below a microsecond nanoseconds, below a nanosecond picoseconds (as below a millisecond the
        // read-out turns to microseconds): one and two samples at 1 GS/s no longer read alike.
        {10000000, 1, 6, "500 ns", clRed, "2 MHz"},
        {1e9, 1, 2, "1 ns", clRed, "1 GHz"},
        {1e9, 2, 4, "2 ns", clRed, "500 MHz"},
        {1e9, 4, 2, "-2 ns", clRed, "500 MHz"},
        {1e10, 1, 2, "100 ps", clRed, "10 GHz"},
        {3e9, 1, 4, "1 ns", clRed, "1 GHz"},
        {4e9, 1, 4000, "999.75 ns", clBlack, "1 MHz"},
        {1e9, 1, 1001, "1 us", clBlack, "1 MHz"},
    };
    for (const auto& c : cases) {
        AnalyzerState state;
        state.PlotRight = 580;
        state.ViewFirst = 1;
        state.ViewLast = 550;
        state.SampleRate = c.Rate;
        PlotView view;
        view.Cursors.Cursor1Sample = c.Cursor1;
        view.Cursors.Cursor2Sample = c.Cursor2;
        WriteTime(state, view);
        EXPECT_EQ(view.Times.DeltaTime, c.Time) << c.Rate << " " << c.Cursor1 << " " << c.Cursor2;
        EXPECT_EQ(view.Times.DeltaTimeColor, c.Color) << c.Time;
        EXPECT_EQ(view.Times.DeltaFreqz, c.Freq) << c.Time;
    }

    AnalyzerState noRate;
    noRate.PlotRight = 580;
    noRate.ViewLast = 550;
    PlotView view;
    view.Cursors.Cursor2Sample = 170;
    WriteTime(noRate, view);
    EXPECT_EQ(view.Times.DeltaTime, "unknown");
    EXPECT_EQ(view.Times.DeltaFreqz, "unknown");
}

TEST(TimesClick, TogglesTheCursorFunctionAndClearsTheReadOutsEachTime)
{
    PlotView view;
    for (bool expected : {false, true}) {
        view.Times.DeltaTime = "2 ms";
        view.Times.DeltaTimeColor = clRed;
        view.Times.DeltaFreqz = "500 Hz";
        timesClick(view);
        EXPECT_EQ(view.Times.Enabled, expected);
        EXPECT_EQ(view.Times.DeltaTime, "unknown");
        EXPECT_EQ(view.Times.DeltaFreqz, "unknown");
        EXPECT_EQ(view.Times.DeltaTimeColor, clBlack);
    }
}

} // namespace
} // namespace pravex
