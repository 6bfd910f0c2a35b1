#include <pravex/MeasureView.h>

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
    // Samples 10..30: rises at 15 and 25, falls at 20 and 30 (the edge at 10 needs sample 9); one period.
    const auto rows = MeasureRows(a, PanelSpan(a, view));
    EXPECT_EQ(rows.back().Rising, "2");
    EXPECT_EQ(rows.back().Falling, "2");
    EXPECT_EQ(rows.back().Period, "10 us");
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
    const struct
    {
        int X, Y, Column;
    } cases[] = {
        {31 + 7, Middle(0), 31 + 5},                                // edges at 5 and 10: 5 is nearer
        {31 + 8, Middle(0), 31 + 10},                               //
        {31 + 99, Middle(0), 31 + 95}, {31 + 7, Middle(1), 31 + 7}, // d1 never changes: the cursor stays
        {20, Middle(0), 20},                                        // off the traces
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapColumn(a, view, c.X, c.Y), c.Column) << c.X << "," << c.Y;

    // Zoomed in on samples 51..54 (0-based; 25 columns a sample): the edges at 50 and 55 lie outside the
    // view, so nothing is found and the cursor stays; with 51..56 in view the edge at 55 is found.
    a.State.ViewFirst = 52;
    a.State.ViewLast = 55;
    EXPECT_EQ(SnapColumn(a, view, 60, Middle(0)), 60);
    a.State.ViewLast = 57;
    EXPECT_EQ(SnapColumn(a, view, 60, Middle(0)), SampleToX(a.State, 56.0));
}

} // namespace
} // namespace pravex
