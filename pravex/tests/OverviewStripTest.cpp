#include <pravex/OverviewStrip.h>

#include "RecordingTraceCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace pravex {
namespace {

constexpr std::int32_t kSize = 100000;
constexpr int kWidth = 500;

TEST(OverviewStrip, TakesItsRowsFromThePlotAndMovesNothingElse)
{
    const FormLayout plain = FormGeometry(300, 200);
    FormLayout strip = WithOverview(plain);
    EXPECT_EQ(strip.PaintBox1, (Rect{0, 8, 535, 234}));
    // The trace columns 31..534, under the plot and above xlabel (rows 264..).
    EXPECT_EQ(strip.Overview, (Rect{31, 245, 504, 18}));
    EXPECT_LT(strip.Overview.Top + strip.Overview.Height, strip.xlabel.Top);
    EXPECT_EQ(strip.PlotRight, plain.PlotRight);
    const Rect overview = strip.Overview;
    strip.PaintBox1 = plain.PaintBox1;
    strip.Overview = plain.Overview;
    EXPECT_EQ(strip.GoBt, plain.GoBt);
    EXPECT_EQ(strip.times, plain.times);
    EXPECT_EQ(strip.xlabel, plain.xlabel);
    EXPECT_EQ(strip.StatusPanelWidths, plain.StatusPanelWidths);

    // The resize handler lays the strip out only while it is switched on (off by default).
    Analyzer a;
    PlotView view;
    test::RecordingTraceCanvas canvas;
    EXPECT_EQ(resizeform(a, view, canvas, 300, 200).PaintBox1, plain.PaintBox1);
    EXPECT_EQ(resizeform(a, view, canvas, 300, 200).Overview, Rect{});
    a.Settings.ShowOverview = true;
    EXPECT_EQ(resizeform(a, view, canvas, 300, 200).Overview, overview);
    EXPECT_EQ(a.State.PlotRight, 534);

    // With annotation rows under the traces, the strip goes under them and they move up with the plot.
    FormDesign rows;
    rows.AnnotationRowsHeight = 40;
    const FormLayout both = resizeform(a, view, canvas, 300, 200, rows);
    EXPECT_EQ(both.PaintBox1, (Rect{0, 8, 535, 194}));
    EXPECT_EQ(both.AnnotationRows, (Rect{0, 202, 535, 40}));
    EXPECT_EQ(both.Overview, overview);
}

TEST(OverviewStrip, ShowsTheViewAsColumnsOfTheWholeCapture)
{
    const struct
    {
        const char* What;
        std::int32_t Size, First, Last;
        StripSpan Expected;
    } cases[] = {
        {"whole capture", kSize, 1, kSize, {0, 499}},
        {"middle half", kSize, 25001, 75000, {125, 374}},
        {"half a view before the start", kSize, -25000, 24999, {0, 124}},
        {"zoomed out past the end", kSize, 50001, 150000, {250, 499}},
        {"a few samples still get a column", kSize, 50000, 50010, {249, 250}},
        {"first samples", kSize, 10, 20, {0, 0}},
        {"a short capture spreads a sample", 100, 100, 100, {495, 499}},
        {"a short capture's first sample", 100, 1, 1, {0, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewInStrip(c.First, c.Last, c.Size, kWidth), c.Expected) << c.What;
}

TEST(OverviewStrip, AClickCentresTheViewThereWithinTheCapture)
{
    ZoomView half;
    half.ViewFirst = 25001;
    half.ViewLast = 75000;
    half.Zoom = 2.0;
    half.Buttons = {true, true, true, true, false};
    const struct
    {
        const char* What;
        int Column;
        std::int32_t First, Last;
    } cases[] = {{"middle column", 250, 25100, 75099}, // column 250 holds samples 50001..50200, its middle is 50100
                 {"first column", 0, 1, 50000},        // held at the start, never half a view before it
                 {"left of the strip", -40, 1, 50000}, // a drag past the end keeps the view at it
                 {"last column", 499, 50001, 100000},  // held at the end
                 {"right of the strip", 900, 50001, 100000}};
    for (const auto& c : cases) {
        const ZoomView next = StripClick(half, c.Column, kSize, kWidth);
        EXPECT_EQ((std::pair{next.ViewFirst, next.ViewLast}), (std::pair{c.First, c.Last})) << c.What;
        EXPECT_EQ(next.Zoom, 2.0) << c.What;
        EXPECT_TRUE(next.Buttons.Left && next.Buttons.Right) << c.What;
        EXPECT_TRUE(next.Buttons.Minus) << c.What;
    }

    ZoomView whole;
    whole.ViewLast = kSize;
    const ZoomView same = StripClick(whole, 40, kSize, kWidth);
    EXPECT_EQ((std::pair{same.ViewFirst, same.ViewLast}), (std::pair{1, kSize}));

    EXPECT_EQ(SampleAtStrip(0, 100, kWidth), 1);
    EXPECT_EQ(SampleAtStrip(499, 100, kWidth), 100);
}

TEST(OverviewStrip, ActivityMarksTheColumnsWhereLinesChange)
{
    std::vector<std::uint8_t> data(kSize, 0);
    data[12345] = 0x08; // a one-sample pulse on line 3, inside column 61 (samples 12200..12399)
    for (std::size_t k = 200; k < 400; ++k)
        data[k] |= 0x01; // line 0 rises at the first sample of column 1 and falls at that of column 2
    ChangeSummary changes;
    changes.Build(CaptureSamples(data.data(), kSize, 1));
    const auto activity = StripActivity(changes, kSize, kWidth);
    ASSERT_EQ(activity.size(), static_cast<std::size_t>(kWidth));
    std::vector<std::uint8_t> expected(kWidth, 0);
    expected[1] = 0x01;
    expected[2] = 0x01;
    expected[61] = 0x08;
    EXPECT_EQ(activity, expected);
}

} // namespace
} // namespace pravex
