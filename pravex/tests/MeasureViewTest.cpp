#include <pravex/CursorMouse.h>
#include <pravex/MeasureView.h>

#include "RecordingTraceCanvas.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace pravex {
namespace {

constexpr int kPaintBoxHeight = 259;

/// 100 samples at 1 MS/s on 100 trace columns (column 31 + k shows sample k, 0-based): d0 is a clock
/// of period 10 (low 0..4, high 5..9, ...), the other lines stay low.
struct MeasureViewTest : testing::Test
{
    MeasureViewTest()
    {
        a.Settings.BufferSize = 100;
        a.Settings.Input = InputMode::DataLines;
        a.State.SampleBuffer.assign(100 + kBufferMargin, 0);
        for (std::size_t k = 0; k < 100; ++k)
            a.State.SampleBuffer[k] = (k / 5) % 2 ? 0x01 : 0x00;
        a.State.SampleRate = 1e6;
        a.State.PlotRight = 130;
        a.State.ViewFirst = 1;
        a.State.ViewLast = 100;
        BandGeometry(a.State.Graph, view, kPaintBoxHeight);
    }
    int Middle(int n) const { return a.State.Graph.Lines[static_cast<std::size_t>(n)].HighY + 5; }

    Analyzer a;
    PlotView view;
};

TEST_F(MeasureViewTest, PanelRowsInTheReadOutUnits)
{
    const auto rows = MeasureRows(a, PanelSpan(a, view));
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front().Bit, 7);
    EXPECT_EQ(rows.back(),
              (MeasureRow{0, "d0", "10", "9", "5 us / 5 us / 5 us", "5 us / 5 us / 5 us", "10 us", "100 kHz", "50 %"}));
    EXPECT_EQ(rows.front(), (MeasureRow{7, "d7", "0", "0", "-", "-", "-", "-", "0 %"}));

    a.Settings.Input = InputMode::StatusLines;
    a.State.Graph.Lines[6].Name = "CLK";
    const auto status = MeasureRows(a, PanelSpan(a, view));
    ASSERT_EQ(status.size(), 5u);
    EXPECT_EQ(status[0].Name, "Busy");
    EXPECT_EQ(status[1].Name, "CLK");
    EXPECT_EQ(status[4].Name, "Err");
}

TEST_F(MeasureViewTest, PanelSpanIsBetweenTheCursorsWhenBothAreShown)
{
    EXPECT_EQ(PanelSpan(a, view), (SampleSpan{0, 100}));
    view.Cursors.Cursor1Sample = 31; // 1-based: 0-based sample 30
    view.Cursors.Cursor2Sample = 11; // 0-based sample 10
    view.Cursors.Cursor1Shown = true;
    EXPECT_EQ(PanelSpan(a, view), (SampleSpan{0, 100})); // one cursor is no span
    view.Cursors.Cursor2Shown = true;
    EXPECT_EQ(PanelSpan(a, view), (SampleSpan{10, 31}));
    // Samples 10..30: rises at 15 and 25, falls at 10, 20 and 30: the cursors stand on the falls at 10 and
    // 30, and both belong to the span. One period; the high runs between them are complete.
    const auto rows = MeasureRows(a, PanelSpan(a, view));
    EXPECT_EQ(rows.back().Rising, "2");
    EXPECT_EQ(rows.back().Falling, "3");
    EXPECT_EQ(rows.back().Period, "10 us");
    EXPECT_EQ(rows.back().High, "5 us / 5 us / 5 us");
    EXPECT_EQ(rows.back().Duty, "47.62 %"); // 10 of the 21 samples
}

TEST_F(MeasureViewTest, HoverReadsThePulseUnderTheMouse)
{
    const struct
    {
        int X, Y;
        std::optional<std::string> Text;
    } cases[] = {
        {31 + 7, Middle(0), "d0: H šířka 5 us, perioda 10 us, f 100 kHz, střída 50 %"},
        {31 + 12, Middle(0), "d0: L šířka 5 us, perioda 10 us, f 100 kHz, střída 50 %"},
        {31 + 2, Middle(0), "d0: L šířka ?, perioda ?, f ?, střída ?"}, // the capture starts inside it
        {31 + 7, Middle(1), "d1: L šířka ?, perioda ?, f ?, střída ?"},
        {20, Middle(0), std::nullopt},                           // left of the traces
        {131, Middle(0), std::nullopt},                          //
        {31 + 7, a.State.Graph.Lines[0].Top + 40, std::nullopt}, // below the bands
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverText(a, view, c.X, c.Y), c.Text) << c.X << "," << c.Y;
    a.Settings.Input = InputMode::StatusLines; // d0 carries no trace then
    EXPECT_EQ(HoverText(a, view, 31 + 7, Middle(0)), std::nullopt);
}

TEST_F(MeasureViewTest, ShiftSnapsToTheNearestEdgeOfTheLineUnderTheMouse)
{
    // The cursor holds the first sample of the new level (1-based: edge + 1).
    const struct
    {
        int X, Y;
        std::optional<std::int32_t> Sample;
    } cases[] = {
        {31 + 7, Middle(0), 6},  // edges at 5 and 10: 5 is nearer
        {31 + 8, Middle(0), 11}, //
        {31 + 99, Middle(0), 96},
        {31 + 7, Middle(1), std::nullopt}, // d1 never changes: the cursor stays under the mouse
        {20, Middle(0), std::nullopt},     // off the traces
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapSample(a, view, c.X, c.Y), c.Sample) << c.X << "," << c.Y;

    // Zoomed in on samples 51..54 (0-based; 25 columns a sample): the edges at 50 and 55 lie outside the
    // view, so nothing is found; with 51..56 in view the edge at 55 is found.
    a.State.ViewFirst = 52;
    a.State.ViewLast = 55;
    EXPECT_EQ(SnapSample(a, view, 60, Middle(0)), std::nullopt);
    a.State.ViewLast = 57;
    EXPECT_EQ(SnapSample(a, view, 60, Middle(0)), 56);
}

/// A 10 ms pulse on d3 at 1 MS/s: high on samples 30017..40016 (0-based) of 100,000, on 1220 columns.
struct SnapZoomTest : testing::Test
{
    static constexpr std::int64_t kRise = 30017;
    static constexpr std::int64_t kFall = 40017;

    SnapZoomTest()
    {
        a.Settings.BufferSize = 100000;
        a.Settings.Input = InputMode::DataLines;
        a.State.SampleBuffer.assign(100000 + kBufferMargin, 0);
        std::fill(a.State.SampleBuffer.begin() + kRise, a.State.SampleBuffer.begin() + kFall, 0x08);
        a.State.SampleRate = 1e6;
        a.State.PlotRight = 1250;
        BandGeometry(a.State.Graph, view, kPaintBoxHeight);
    }
    int Middle(int n) const { return a.State.Graph.Lines[static_cast<std::size_t>(n)].HighY + 5; }

    Analyzer a;
    PlotView view;
    test::RecordingTraceCanvas canvas;
};

TEST_F(SnapZoomTest, TheCursorHoldsTheEdgeSampleHoweverManySamplesAColumnCovers)
{
    const struct
    {
        std::int32_t First, Last;
        std::int64_t Edge;
    } cases[] = {
        {1, 100000, kRise},     {1, 100000, kFall},    // about 82 samples a column
        {29500, 31062, kRise},  {39500, 41062, kFall}, // zoom 64: 1.28 samples a column
        {29800, 31019, kRise},  {39900, 41119, kFall}, // one sample a column
        {30000, 30304, kRise},  {40000, 40304, kFall}, // four columns a sample
        {-49999, 50000, kRise},                        // zoomed out past the start
    };
    for (const auto& c : cases) {
        a.State.ViewFirst = c.First;
        a.State.ViewLast = c.Last;
        const int at = SampleToX(a.State, static_cast<double>(c.Edge + 1));
        for (int x : {at - 2, at - 1, at, at + 1, at + 2})
            EXPECT_EQ(SnapSample(a, view, x, Middle(3)), c.Edge + 1) << c.First << ".." << c.Last << " x " << x;
    }
}

TEST_F(SnapZoomTest, BothEndsOfAPulseSnappedZoomedOutReadItsWidthAndThePanelHoldsBothEdges)
{
    a.State.ViewFirst = 1;
    a.State.ViewLast = 100000;
    const int y = Middle(3);
    for (auto [button, edge] : {std::pair{MouseButton::Left, kRise}, std::pair{MouseButton::Right, kFall}}) {
        const int x = SampleToX(a.State, static_cast<double>(edge)) + 1;
        PaintBox1MouseDown(a, view, canvas, button, x, SnapSample(a, view, x, y));
        PaintBox1MouseUp(view, button);
    }
    EXPECT_EQ(view.Cursors.Cursor1Sample, kRise + 1);
    EXPECT_EQ(view.Cursors.Cursor2Sample, kFall + 1);
    EXPECT_EQ(view.Times.DeltaTime, "10 ms");
    EXPECT_EQ(view.Times.DeltaFreqz, "100 Hz");

    const SampleSpan span = PanelSpan(a, view);
    EXPECT_EQ(span, (SampleSpan{kRise, kFall + 1}));
    const MeasureRow d3 = MeasureRows(a, span)[4];
    ASSERT_EQ(d3.Name, "d3");
    EXPECT_EQ(d3.Rising, "1");
    EXPECT_EQ(d3.Falling, "1");
    EXPECT_EQ(d3.High, "10 ms / 10 ms / 10 ms");
}

} // namespace
} // namespace pravex
