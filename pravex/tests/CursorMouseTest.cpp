/*
 * Drives PaintBox1MouseDown, PaintBox1MouseMove and PaintBox1MouseUp against a recording canvas.
 * Cursor lines are drawn in XOR pen mode, so a line drawn a second time at the same column is
 * erased. Each test checks the columns drawn, the cursor state kept in PlotView and the time
 * read-outs. The fixture shows 100000 samples at 1 MHz, all of them in view, with trace columns
 * ending at PlotRight 580.
 */
#include <pravex/CursorMouse.h>
#include <pravex/TracePaint.h>

#include "RecordingTraceCanvas.h"

#include <gtest/gtest.h>

namespace pravex {
namespace {

using test::RecordingTraceCanvas;

struct CursorMouseTest : ::testing::Test
{
    // The whole buffer is in view: ViewFirst 1 to ViewLast 100000.
    CursorMouseTest()
    {
        a.Settings.BufferSize = 100000;
        a.State.SampleBuffer.assign(100000 + kBufferMargin, 0);
        a.State.SampleRate = 1000000.0;
        a.State.PlotRight = 580;
        a.State.ViewFirst = 1;
        a.State.ViewLast = 100000;
        BandGeometry(a.State.Graph, view, 259);
    }

    /// Columns of the cursor lines drawn since the last call ("move X ..." after "penmode xor").
    std::vector<int> DrawnColumns()
    {
        std::vector<int> columns;
        // Only moves made while the last pen mode was xor count as cursor lines; moves drawn in
        // copy mode are ignored.
        bool xorMode = false;
        for (const auto& call : canvas.calls()) {
            if (call == "penmode xor")
                xorMode = true;
            else if (call == "penmode copy")
                xorMode = false;
            else if (xorMode && call.starts_with("move "))
                columns.push_back(std::stoi(call.substr(5)));
        }
        // Clearing the calls makes the next call report only what was drawn after this one.
        canvas.calls().clear();
        return columns;
    }

    Analyzer a;
    PlotView view;
    RecordingTraceCanvas canvas;
};

TEST_F(CursorMouseTest, LeftThenRightPlacesBothCursorsAndFillsTheReadOuts)
{
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 131);
    PaintBox1MouseUp(view, MouseButton::Left);
    EXPECT_FALSE(view.Buttons.ZoomSel);
    PaintBox1MouseDown(a, view, canvas, MouseButton::Right, 331);
    PaintBox1MouseUp(view, MouseButton::Right);

    // Each cursor is drawn once, at the column where its button was pressed.
    EXPECT_EQ(DrawnColumns(), (std::vector<int>{131, 331}));
    EXPECT_TRUE(view.Cursors.Cursor1Shown && view.Cursors.Cursor2Shown);
    EXPECT_TRUE(view.Buttons.ZoomSel);
    EXPECT_NE(view.Times.DeltaTime, kUnknownText);
    EXPECT_NE(view.Times.DeltaFreqz, kUnknownText);
}

TEST_F(CursorMouseTest, DraggingErasesTheOldLineBeforeDrawingTheNewOne)
{
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 100);
    PaintBox1MouseMove(a, view, canvas, 120);
    PaintBox1MouseMove(a, view, canvas, 600); // beyond PlotRight: stays
    // Column 100 is drawn on the press and drawn again on the first move to erase it before 120 is
    // drawn; the move to 600 draws nothing.
    EXPECT_EQ(DrawnColumns(), (std::vector<int>{100, 100, 120}));
    PaintBox1MouseUp(view, MouseButton::Left);
    PaintBox1MouseMove(a, view, canvas, 140); // released: no drag
    EXPECT_TRUE(DrawnColumns().empty());
    EXPECT_EQ(view.Cursors.Cursor1Drawn, 120);
    // The sample is taken from the last column drawn, so it agrees with XToSample for that column.
    EXPECT_EQ(view.Cursors.Cursor1Sample, XToSample(a.State, 120));
}

TEST_F(CursorMouseTest, ACursorHoldsItsSampleWhenTheViewZooms)
{
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 306);
    PaintBox1MouseUp(view, MouseButton::Left);
    const std::int32_t sample = view.Cursors.Cursor1Sample;
    // Zoomed in by 4 about that sample: one sample is then about 45 samples a column, and the
    // cursor is drawn where its sample lands, not at the column it was placed at.
    a.State.ViewFirst = sample - 5000;
    // The new view is 25000 samples with the cursor 5000 in, a fifth of the way. A fifth of the
    // 550 columns from 31 to 580 is 110, and 31 + 110 = 141.
    a.State.ViewLast = sample + 19999;
    EXPECT_EQ(CursorColumn(a.State, sample), 141);
    // The first visible sample now lies after the cursor, so there is no column to draw; the
    // cursor stays shown.
    a.State.ViewFirst = sample + 1; // out of view: not drawn, still placed
    EXPECT_EQ(CursorColumn(a.State, sample), std::nullopt);
    EXPECT_TRUE(view.Cursors.Cursor1Shown);
}

TEST_F(CursorMouseTest, SecondButtonWhileFirstIsHeldMovesBothUntilEitherIsReleased)
{
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 100);
    // The right button pressed while the left is held moves both cursors to 200 together.
    PaintBox1MouseDown(a, view, canvas, MouseButton::Right, 200);
    EXPECT_EQ(view.Cursors.Cursor1Drawn, 200);
    EXPECT_EQ(view.Cursors.Cursor2Drawn, 200);
    PaintBox1MouseMove(a, view, canvas, 250);
    EXPECT_EQ(view.Cursors.Cursor1Drawn, 250);
    EXPECT_EQ(view.Cursors.Cursor2Drawn, 250);
    // With both cursors on one column, the frequency read-out shows the text nedef.
    EXPECT_EQ(view.Times.DeltaFreqz, "nedef.");

    PaintBox1MouseUp(view, MouseButton::Right);
    // Releasing either button ends dragging for both, so this move changes nothing.
    PaintBox1MouseMove(a, view, canvas, 300); // dragging ended for both
    EXPECT_EQ(view.Cursors.Cursor1Drawn, 250);
    // The left button was never released, so a new right press again moves both cursors.
    PaintBox1MouseDown(a, view, canvas, MouseButton::Right, 400); // left still held: both jump again
    EXPECT_EQ(view.Cursors.Cursor1Drawn, 400);
    EXPECT_EQ(view.Cursors.Cursor2Drawn, 400);
}

TEST_F(CursorMouseTest, NoCursorWhileReadOutsAreOffOrOutsideTheTraceColumns)
{
    view.Times.Enabled = false;
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 200);
    view.Times.Enabled = true;
    // Column 30 lies left of the traces and 581 right of PlotRight, and neither press sets a held
    // or dragging flag.
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 30);
    PaintBox1MouseDown(a, view, canvas, MouseButton::Right, 581);
    EXPECT_TRUE(DrawnColumns().empty());
    EXPECT_FALSE(view.Cursors.LeftHeld || view.Cursors.RightHeld || view.Cursors.Dragging);
    PaintBox1MouseDown(a, view, canvas, MouseButton::Left, 31);
    // Columns 31 and 580 are the edges that are accepted. The Other button moves cursor 1, which
    // is erased at 31 and redrawn at 580.
    PaintBox1MouseDown(a, view, canvas, MouseButton::Other, 580); // left still held: cursor 1 follows
    EXPECT_EQ(DrawnColumns(), (std::vector<int>{31, 31, 580}));
}

} // namespace
} // namespace pravex
