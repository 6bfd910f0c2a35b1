/*
 * Tests for drawing a capture as eight one-bit lanes, with marks as vertical lines, on a canvas
 * that records each call as a text line such as "move 61 55". TraceGeometry maps lanes, levels and
 * sample offsets to pixels. DrawTraces and DrawMarks draw one view given by its start and length.
 * ShowView uses the view's drawn fields to erase what is on screen in the background colour, draws
 * the new view, and stores it in those fields. The zoom, scroll and mouse functions only change a
 * TraceView: its page and line steps, its position and its two marks.
 */
#include <canvas/RecordingCanvas.h>
#include <rastrel/TraceView.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace rastrel;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// W - 81 = 600 and H - 190 = 400: lanes of L = 50, margin 5, swing 40; bit 0 low at y 55, high
// at 15; bit n low at 55 + 50n.
const TraceGeometry geometry{681, 590};

// Copies count entries starting at from; from + count must not exceed v.size().
std::vector<std::string> Slice(const std::vector<std::string>& v, std::size_t from, std::size_t count)
{
    return {v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

} // namespace

TEST(TraceGeometry, LanesLevelsAndColumns)
{
    // Lane height is 400 / 8 = 50; bit 7 high is 55 + 7 * 50 - 40 = 365.
    EXPECT_EQ(geometry.LaneHeight(), 50);
    EXPECT_EQ(geometry.LevelY(0, 0), 55);
    EXPECT_EQ(geometry.LevelY(0, 1), 15);
    EXPECT_EQ(geometry.LevelY(7, 1), 365);
    // Trace columns start at 61: x = 600 * offset / length + 61, e.g. 600 * 10 / 100 + 61 = 121.
    // Mark columns start at 60 instead.
    EXPECT_EQ(geometry.TraceX(10, 100), 121);
    EXPECT_EQ(geometry.TraceX(1, 7), 146);         // 600 / 7 = 85.71 + 61, truncated
    EXPECT_EQ(geometry.MarkX(150, 100, 100), 360); // integer maths, origin 60
    // (101 - 100) * 600 / 7 truncates to 85, and 85 + 60 gives 145.
    EXPECT_EQ(geometry.MarkX(101, 100, 7), 145);
}

TEST(DrawTraces, OneVertexPairPerLevelChange)
{
    TraceBufferType buffer{};
    // bit 0: 0 0 1 1 | 1 -> one rising edge between samples 1 and 2; sample 4, just past the view,
    // still decides the level the last segment ends at.
    buffer[2] = buffer[3] = buffer[4] = 0x01;
    buffer[1] = 0x80; // bit 7: 0 1 0 0 -> up and down again
    canvas::RecordingCanvas canvas;
    DrawTraces(canvas, buffer, geometry, canvas::ColorLime, 0, 4);

    // x(j) = 600 / 4 * j + 61: the edge after sample j stands at x(j).
    EXPECT_THAT(Slice(canvas.calls, 0, 5),
                ElementsAre("pen 00ff00 1", "move 61 55", "line 211 55", "line 211 15", "line 661 15"));
    // Each lane begins with a move to its level at x 61; a flat lane is then a single line to the
    // right end, x(4) = 661.
    EXPECT_THAT(Slice(canvas.calls, 5, 2), ElementsAre("move 61 105", "line 661 105")); // bit 1: flat
    // Bit 7 changes after sample 0, so its first segment runs from 61 to 61 before the rise, then
    // falls at x(1) = 211; lane 7 is low at 55 + 350 = 405.
    EXPECT_THAT(
        Slice(canvas.calls, canvas.calls.size() - 6, 6),
        ElementsAre("move 61 405", "line 61 405", "line 61 365", "line 211 365", "line 211 405", "line 661 405"));
}

TEST(DrawTraces, ViewPastTheLastSampleStopsAtSample32766)
{
    TraceBufferType buffer{};
    buffer[TraceSize - 1] = 0x01; // the very last sample rises
    canvas::RecordingCanvas canvas;
    // View start TraceSize - 4 with length 100 gives x(j) = 600 * j / 100 + 61 = 6 * j + 61.
    DrawTraces(canvas, buffer, geometry, canvas::ColorLime, TraceSize - 4, 100);
    // Offsets 0..3 exist: the edge before the last sample stands at x(2) = 73, and the trace stops
    // at x(3) = 79 instead of running on to x(100).
    EXPECT_THAT(Slice(canvas.calls, 1, 4), ElementsAre("move 61 55", "line 73 55", "line 73 15", "line 79 15"));

    canvas::RecordingCanvas past;
    DrawTraces(past, buffer, geometry, canvas::ColorLime, ScrollMax, 100);
    EXPECT_THAT(past.calls, ElementsAre("pen 00ff00 1")); // no sample 32767 to read
}

TEST(DrawMarks, OnlyMarksStrictlyInsideTheView)
{
    struct Case
    {
        std::int32_t mark;
        bool drawn;
    };
    // With view start 100 and length 100, the ends 100 and 200 and the unset -1 are not drawn,
    // while 101 and 199 are.
    for (const Case c : {Case{100, false}, Case{101, true}, Case{199, true}, Case{200, false}, Case{-1, false}}) {
        canvas::RecordingCanvas canvas;
        // mark2 is -1, so only the mark under test can appear.
        DrawMarks(canvas, geometry, canvas::ColorRed, 100, 100, c.mark, -1);
        if (c.drawn) {
            // Same integer formula as MarkX, e.g. (101 - 100) * 600 / 100 + 60 = 66; the line runs
            // from y 10 to 410, the top and bottom of the trace area.
            const int x = (c.mark - 100) * 600 / 100 + 60;
            EXPECT_THAT(canvas.calls, ElementsAre("pen ff0000 1", "move " + std::to_string(x) + " 10",
                                                  "line " + std::to_string(x) + " 410"))
                << c.mark;
        } else {
            EXPECT_TRUE(canvas.calls.empty()) << c.mark;
        }
    }
}

TEST(ShowView, ErasesWhatWasDrawnThenDrawsMarksUnderTheNewTraces)
{
    TraceBufferType buffer{};
    buffer[0] = 0x01; // bit 0 high at sample 0 only
    TraceView view;
    view.mark1 = 150;
    view.drawnMark1 = 50;
    canvas::RecordingCanvas canvas;
    // 0x123456 is the background used for erasing; the new view starts at 100 with length 100.
    ShowView(canvas, buffer, geometry, view, canvas::ColorLime, 0x123456, 100, 100);

    // The drawn fields now describe the new view, so the next ShowView can erase exactly it.
    EXPECT_EQ(view.drawnStart, 100);
    EXPECT_EQ(view.drawnLength, 100);
    EXPECT_EQ(view.drawnMark1, 150);
    EXPECT_EQ(view.drawnMark2, -1);

    std::vector<std::string> pens;
    std::copy_if(canvas.calls.begin(), canvas.calls.end(), std::back_inserter(pens),
                 [](const std::string& s) { return s.rfind("pen", 0) == 0; });
    // Erase old marks, erase old traces, draw new marks in red, then draw new traces in lime, so
    // the traces are drawn over the marks.
    EXPECT_THAT(pens, ElementsAre("pen 123456 1", "pen 123456 1", "pen ff0000 1", "pen 00ff00 1"));
    // The erase follows the old view: old mark 50 in view (0, 100), bit 0 starting high at sample 0.
    EXPECT_THAT(Slice(canvas.calls, 1, 2), ElementsAre("move 360 10", "line 360 410"));
    // calls[3] is the second erase pen, so the first erased lane starts at bit 0's high level, y
    // 15.
    EXPECT_EQ(canvas.calls[4], "move 61 15");
    // The new view (100, 100) starts low and shows mark 150 at x 360.
    const auto red = std::find(canvas.calls.begin(), canvas.calls.end(), "pen ff0000 1");
    EXPECT_THAT(std::vector<std::string>(red + 1, red + 3), ElementsAre("move 360 10", "line 360 410"));
    // red + 3 is the lime pen, and the first trace starts low at y 55 because sample 100 is 0.
    EXPECT_EQ(*(red + 4), "move 61 55");
}

TEST(PaintTraceArea, FrameAndGridInTheInverseOfTheBackground)
{
    TraceBufferType buffer{};
    TraceView view;
    view.mark2 = 40;
    view.drawnStart = 7;
    canvas::RecordingCanvas canvas;
    // A black background gives a white frame and grid.
    PaintTraceArea(canvas, buffer, geometry, view, canvas::ColorLime, canvas::ColorBlack);

    // The frame corners are (10, 10) and (W - 10, H - 180) = (671, 410), and the separator stands
    // at x 60. Each bit n then gets a line at its lane bottom and its label n + 1 at y 25 + 50 *
    // n.
    EXPECT_THAT(Slice(canvas.calls, 0, 9),
                ElementsAre("pen ffffff 1", "brush 000000", "rect 10 10 671 410", "move 60 10", "line 60 410",
                            "brush ffffff", "font Arial 20", "move 10 60", "line 671 60"));
    EXPECT_EQ(canvas.calls[9], "text 20 25 1");
    // The eight lanes take three calls each, calls 7..30, so the traces begin at call 31.
    EXPECT_THAT(Slice(canvas.calls, 28, 3), ElementsAre("move 10 410", "line 671 410", "text 20 375 8"));
    EXPECT_EQ(canvas.calls[31], "pen 00ff00 1");
    // Mark 2 at 40 lands at (40 - 0) * 600 / 100 + 60 = 300, not at a position counted from
    // drawnStart 7. Here the marks come after the traces.
    EXPECT_THAT(Slice(canvas.calls, canvas.calls.size() - 3, 3),
                ElementsAre("pen ff0000 1", "move 300 10", "line 300 410"));
    EXPECT_EQ(view.drawnStart, 7);
}

TEST(Zoom, PageAndLineStepSequences)
{
    TraceView in;
    std::vector<int> pages;
    for (int i = 0; i < 5; ++i) {
        ZoomIn(in);
        pages.push_back(in.pageStep);
    }
    // ZoomIn halves pageStep from 100, truncating 25 / 2 to 12, and goes no lower than 6.
    EXPECT_THAT(pages, ElementsAre(50, 25, 12, 6, 6));

    TraceView out;
    pages.clear();
    std::vector<int> lines;
    for (int i = 0; i < 9; ++i) {
        ZoomOut(out);
        pages.push_back(out.pageStep);
        lines.push_back(out.lineStep);
    }
    // ZoomOut doubles pageStep and lineStep, up to 25600 and 256.
    EXPECT_THAT(pages, ElementsAreArray({200, 400, 800, 1600, 3200, 6400, 12800, 25600, 25600}));
    EXPECT_THAT(lines, ElementsAreArray({2, 4, 8, 16, 32, 64, 128, 256, 256}));

    lines.clear();
    for (int i = 0; i < 10; ++i) {
        ZoomIn(out);
        lines.push_back(out.lineStep);
    }
    // Zooming back in halves lineStep down to 1. Ten halvings take pageStep from 25600 to 25.
    EXPECT_THAT(lines, ElementsAreArray({128, 64, 32, 16, 8, 4, 2, 1, 1, 1}));
    EXPECT_EQ(out.pageStep, 25);
}

TEST(ScrollTo, EndOfRangePinsAndDrawsNothing)
{
    TraceView view;
    // Returns false once the position reaches the end of the range, and pins it at 32767 for any
    // larger value.
    EXPECT_TRUE(ScrollTo(view, 32766));
    EXPECT_EQ(view.position, 32766);
    EXPECT_FALSE(ScrollTo(view, 32767));
    EXPECT_EQ(view.position, 32767);
    EXPECT_FALSE(ScrollTo(view, 40000));
    EXPECT_EQ(view.position, 32767);
}

TEST(MouseUp, ButtonsSetMarksRightOfTheSeparator)
{
    TraceView view;
    view.position = 1000;
    // A click right of the separator at x 60 maps back to a sample with view length 100.
    EXPECT_EQ(MouseUp(view, geometry, MouseButton::Left, 360), MouseResult::MarksChanged);
    EXPECT_EQ(view.mark1, 1050); // (360 - 60) * 100 / 600 + 1000
    // The right button sets mark2: (67 - 60) * 100 / 600 truncates to 1, giving 1001.
    EXPECT_EQ(MouseUp(view, geometry, MouseButton::Right, 67), MouseResult::MarksChanged);
    EXPECT_EQ(view.mark2, 1001);
    // Any other button still reports MarksChanged, although the checks below show both marks
    // unchanged.
    EXPECT_EQ(MouseUp(view, geometry, MouseButton::Other, 400), MouseResult::MarksChanged);
    // A click on the separator itself only asks for a redraw.
    EXPECT_EQ(MouseUp(view, geometry, MouseButton::Left, 60), MouseResult::RedrawOnly);
    EXPECT_EQ(view.mark1, 1050);
    EXPECT_EQ(view.mark2, 1001);

    const TraceGeometry narrow{81, 590};
    // With W - 81 = 0 there are no trace columns, so the click is ignored and the marks stay.
    EXPECT_EQ(MouseUp(view, narrow, MouseButton::Left, 70), MouseResult::Ignored);
    EXPECT_EQ(view.mark1, 1050);
}
