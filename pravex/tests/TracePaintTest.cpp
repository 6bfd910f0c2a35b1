/*
 * Tests colour conversion, form and band layout, and trace, name and cursor painting. Paints go to
 * a RecordingTraceCanvas that logs each drawing call as a text line such as "pen ...", "move x y",
 * "line x y", "rect ..." or "text x y s". Tests compare these lines or parse them back into
 * numbers. MakeAnalyzer builds a filled buffer, viewed whole over 550 columns, and gives every
 * line its own colour. TracePoints uses those colours to split the log into the points of one
 * trace.
 */
#include <pravex/ImportedCapture.h>
#include <pravex/TimeAxis.h>
#include <pravex/TracePaint.h>

#include "RecordingTraceCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

namespace pravex {
namespace {

using test::RecordingTraceCanvas;

// FormGeometry below gives the smallest window's plot this height.
constexpr int kPaintBoxHeight = 259; // the paint box of the smallest window

struct Point
{
    int X;
    int Y;
    // Defaulted equality lets ASSERT_EQ compare points directly.
    bool operator==(const Point&) const = default;
};

/// An analyzer whose lines have distinct colours (line n is TColor n + 1), so each trace's calls can be
/// told apart by the pen that precedes them.
Analyzer MakeAnalyzer(std::int32_t bufferSize, std::uint8_t fill, InputMode input = InputMode::DataLines)
{
    Analyzer a;
    a.Settings.BufferSize = bufferSize;
    a.Settings.Input = input;
    a.Settings.DrawMultiply = 3;
    // Every sample, plus kBufferMargin extra entries past the last one, is set to fill, so each
    // line's level follows fill's bits.
    a.State.SampleBuffer.assign(static_cast<std::size_t>(bufferSize) + kBufferMargin, fill);
    a.State.SampleRate = 1000000.0;
    // Traces take columns 31..580, which is what the first and last X of the full-view traces
    // below show.
    a.State.PlotRight = 580; // 550 trace columns
    a.State.ViewFirst = 1;
    a.State.ViewLast = bufferSize;
    // Colours 1..8 keep trace pens apart from one another and from the black pen "pen 000000 1"
    // used elsewhere.
    for (int n = 0; n < 8; ++n)
        a.State.Graph.Lines[static_cast<std::size_t>(n)].Color = static_cast<TColor>(n + 1);
    return a;
}

std::string PenCall(TColor color)
{
    char text[24];
    // Formats the pen exactly as the canvas logs it, six hex digits of ToRgb, so a plain string
    // comparison finds it.
    std::snprintf(text, sizeof text, "pen %06x 1", ToRgb(color));
    return text;
}

/// The points of trace n: the move and line calls between its pen and the next pen.
std::vector<Point> TracePoints(const std::vector<std::string>& calls, const Analyzer& a, int n)
{
    std::vector<Point> points;
    const std::string pen = PenCall(a.State.Graph.Lines[static_cast<std::size_t>(n)].Color);
    bool inside = false;
    for (const auto& call : calls) {
        if (call.starts_with("pen ")) {
            // Each pen call turns collection on or off, so a trace's points run until the next
            // pen.
            inside = call == pen;
            continue;
        }
        // Only "line" calls are taken; "move" calls are left out of the points.
        if (!inside || !call.starts_with("line "))
            continue;
        std::istringstream in(call.substr(5));
        Point p{};
        in >> p.X >> p.Y;
        points.push_back(p);
    }
    return points;
}

TEST(ToRgb, SwapsRedAndBlueAndResolvesSystemColours)
{
    // Plain colours swap the outer bytes, so 0x123456 becomes 0x563412. Values with the high bit
    // set resolve to fixed RGB values.
    const std::pair<TColor, canvas::Rgb> cases[] = {
        {0x0000FF, 0xFF0000},  {0xFF0000, 0x0000FF},   {0x123456, 0x563412},
        {clBtnFace, 0xD4D0C8}, {0x80000005, 0xFFFFFF}, {0x800000FF, 0x000000},
    };
    for (auto [color, rgb] : cases)
        EXPECT_EQ(ToRgb(color), rgb) << std::hex << color;
}

// d7 is on top and each band lies a fixed pitch below the one above. HighY is Top plus the gap and
// LowY is HighY plus the line height, so at height 259 d7's rows are 5 and 21.
TEST(BandGeometry, StacksEightBandsFromD7Down)
{
    const struct
    {
        int Height, LineHeight, LineGap;
        std::array<int, 8> TopsD7ToD0;
    } cases[] = {
        {259, 16, 5, {0, 28, 56, 84, 112, 140, 168, 196}},
        {500, 34, 10, {0, 56, 112, 168, 224, 280, 336, 392}},
    };
    for (const auto& c : cases) {
        TGraph graph;
        PlotView view;
        BandGeometry(graph, view, c.Height);
        EXPECT_EQ(view.LineHeight, c.LineHeight) << c.Height;
        EXPECT_EQ(view.LineGap, c.LineGap) << c.Height;
        for (int n = 7; n >= 0; --n) {
            const auto& line = graph.Lines[static_cast<std::size_t>(n)];
            EXPECT_EQ(line.Top, c.TopsD7ToD0[static_cast<std::size_t>(7 - n)]) << "d" << n << " at " << c.Height;
            EXPECT_EQ(line.HighY, line.Top + c.LineGap);
            EXPECT_EQ(line.LowY, line.Top + c.LineGap + c.LineHeight);
        }
    }
    TGraph graph;
    PlotView view;
    BandGeometry(graph, view, 259);
    EXPECT_EQ(graph.Lines[7].HighY, 5);
    EXPECT_EQ(graph.Lines[7].LowY, 21);
}

TEST(FormGeometry, SnapsToTheMinimumAndPlacesTheControls)
{
    // A 300x200 request snaps up to 560x419.
    const FormLayout small = FormGeometry(300, 200);
    EXPECT_EQ(small.Width, 560);
    EXPECT_EQ(small.Height, 419);
    // The plot is 25 narrower than the form, and PlotRight is its last column: 535 wide gives 534.
    EXPECT_EQ(small.PaintBox1, (Rect{0, 8, 535, 259}));
    EXPECT_EQ(small.PlotRight, 534);
    EXPECT_EQ(small.GoBt, (Rect{429, 286, 101, 55}));
    EXPECT_EQ(small.Bevel1, (Rect{185, 273, 170, 68}));
    EXPECT_EQ(small.LeftBt, (Rect{195, 279, 34, 25}));
    EXPECT_EQ(small.RightBt, (Rect{229, 279, 34, 25}));
    EXPECT_EQ(small.PlusBt, (Rect{273, 279, 34, 25}));
    EXPECT_EQ(small.MinusBt, (Rect{312, 279, 34, 25}));
    EXPECT_EQ(small.ZoomSelBt, (Rect{273, 309, 34, 25}));
    EXPECT_EQ(small.ResetBt, (Rect{195, 318, 68, 17})); // 317.5 rounds to the even 318
    EXPECT_EQ(small.StatusBar1.Top, 369);
    EXPECT_EQ(small.ProgressBar1.Top, 354);
    EXPECT_EQ(small.ProgressBar1.Width, 560);
    EXPECT_EQ((std::pair{small.xlabel.Left, small.xlabel.Top}), (std::pair{470, 264}));
    EXPECT_EQ((std::pair{small.times.Left, small.times.Top}), (std::pair{29, 268}));
    // The three status panels take 45%, 30% and 25% of the width: 252, 168 and 140 of 560, and
    // 360, 240 and 200 of 800.
    EXPECT_EQ(small.StatusPanelWidths, (std::array<int, 3>{252, 168, 140}));

    const FormLayout normal = FormGeometry(800, 600);
    EXPECT_EQ(normal.Width, 800);
    EXPECT_EQ(normal.Height, 600);
    EXPECT_EQ(normal.PaintBox1, (Rect{0, 8, 775, 440}));
    EXPECT_EQ(normal.PlotRight, 774);
    EXPECT_EQ(normal.GoBt, (Rect{626, 467, 144, 55}));
    EXPECT_EQ(normal.Bevel1.Left, 264);
    EXPECT_EQ(normal.MinusBt, (Rect{391, 460, 34, 25}));
    EXPECT_EQ(normal.ZoomSelBt, (Rect{352, 490, 34, 25}));
    EXPECT_EQ(normal.ResetBt.Top, 498); // 498.5 rounds to the even 498
    EXPECT_EQ(normal.StatusPanelWidths, (std::array<int, 3>{360, 240, 200}));
}

TEST(FormGeometry, AnnotationRowsTakeThePlotsLowerPartOnlyWhenShown)
{
    const FormLayout none = FormGeometry(800, 600);
    EXPECT_EQ(none.AnnotationRows.Height, 0);

    FormDesign design;
    design.AnnotationRowsHeight = 60;
    const FormLayout rows = FormGeometry(800, 600, design);
    // Rows 60 high come off the plot's 440, leaving 380; the rows then start at 8 + 380 = 388.
    EXPECT_EQ(rows.PaintBox1, (Rect{0, 8, 775, 380}));
    EXPECT_EQ(rows.AnnotationRows, (Rect{0, 388, 775, 60}));
    EXPECT_EQ(rows.PlotRight, none.PlotRight) << "the rows share the plot's columns";
    EXPECT_EQ(rows.GoBt, none.GoBt);

    design.AnnotationRowsHeight = 1000; // more rows than fit: the traces keep half the height
    const FormLayout many = FormGeometry(800, 600, design);
    // The 440 pixels are split evenly, 220 each, and the rows start at 8 + 220 = 228.
    EXPECT_EQ(many.PaintBox1.Height, 220);
    EXPECT_EQ(many.AnnotationRows, (Rect{0, 228, 775, 220}));
}

TEST(Resizeform, SetsPlotRightKeepsTheCursorsAndAsksForAPaint)
{
    Analyzer a = MakeAnalyzer(100000, 255);
    PlotView view;
    view.Cursors.Cursor1Shown = view.Cursors.Cursor2Shown = true;
    view.Times = {true, "2 ms", clRed, "500 Hz"};
    RecordingTraceCanvas canvas;
    resizeform(a, view, canvas, 1000, 700);
    // As in FormGeometry, the plot's last column is 26 less than the width: 1000 gives 974.
    EXPECT_EQ(a.State.PlotRight, 974);
    EXPECT_TRUE(view.Cursors.Cursor1Shown && view.Cursors.Cursor2Shown);
    EXPECT_EQ(view.Times.DeltaTime, "2 ms");
    EXPECT_EQ(canvas.invalidated, 1);
    // resizeform draws nothing itself; it asks for one paint and leaves the cursors and read-outs
    // as they were.
    EXPECT_TRUE(canvas.calls().empty());
}

TEST(PaintBox1Paint, DataLinesDrawEightLabelledBandsAndTraces)
{
    Analyzer a = MakeAnalyzer(100000, 255);
    a.State.Graph.Lines[7].Name = "CLK";
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);

    const auto rects = canvas.Only("rect ");
    // Band frames span columns 30 to 581; the first is 27 high and starts at 0.
    ASSERT_EQ(rects.size(), 9u); // eight bands and the axis bar
    EXPECT_EQ(rects[0], "rect 30 0 581 27");
    EXPECT_EQ(rects[7], "rect 30 196 581 223");

    const auto texts = canvas.Only("text ");
    ASSERT_GT(texts.size(), 16u); // 8 labels, 8 names, then the axis labels
    EXPECT_EQ(texts[0], "text 10 5 d7");
    EXPECT_EQ(texts[7], "text 10 201 d0");
    // Labels come first at x 10, then names at x 35, the d7 band first.
    EXPECT_EQ(texts[8], "text 35 5 CLK");

    // Before any capture every sample is 255: each trace lies flat on its 1 row, one point per pick.
    for (int n = 7; n >= 0; --n) {
        const auto points = TracePoints(canvas.calls(), a, n);
        // DrawMultiply 3 gives three points in each of the 550 columns. Fill 255 sets every bit,
        // so each trace sits on its high row.
        ASSERT_EQ(points.size(), 550u * 3u) << n;
        for (const auto& p : points)
            ASSERT_EQ(p.Y, a.State.Graph.Lines[static_cast<std::size_t>(n)].HighY) << n;
        EXPECT_EQ(points.front().X, 31);
        EXPECT_EQ(points.back().X, 580);
    }
}

TEST(PaintBox1Paint, StatusLinesDrawEightFramesButOnlyBands7To3)
{
    Analyzer a = MakeAnalyzer(100000, 0, InputMode::StatusLines);
    for (int n = 0; n < 8; ++n)
        a.State.Graph.Lines[static_cast<std::size_t>(n)].Name = "n" + std::to_string(n);
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);

    EXPECT_EQ(canvas.Only("rect ").size(), 9u);
    const auto texts = canvas.Only("text ");
    const std::vector<std::string> labelsAndNames(texts.begin(), texts.begin() + 10);
    // Status mode labels and names only bands 7..3; bands 2..0 keep their frames but get no text
    // and no trace.
    EXPECT_EQ(labelsAndNames,
              (std::vector<std::string>{"text 1 5 Busy", "text 1 33 ACK", "text 6 61 PE", "text 6 89 Sel",
                                        "text 6 117 Err", "text 35 5 n7", "text 35 33 n6", "text 35 61 n5",
                                        "text 35 89 n4", "text 35 117 n3"}));
    for (const auto& t : texts)
        EXPECT_TRUE(t.find(" n2") == std::string::npos && t.find(" n0") == std::string::npos) << t;
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(TracePoints(canvas.calls(), a, n).empty(), n < 3) << n;
}

TEST(PaintBox1Paint, AnImportedCaptureShowsItsDataLinesWhateverTheSettingsSample)
{
    Analyzer a = MakeAnalyzer(100000, 0, InputMode::StatusLines);
    ImportedCapture imported;
    imported.Samples.assign(1000, 0x01);
    imported.SampleRate = 1e6;
    imported.Names = {"CLK"};
    // TakeImportedCapture's return is needed by the checks that follow, which read the imported
    // capture.
    ASSERT_TRUE(TakeImportedCapture(a, imported));
    PlotView view;
    const auto labels = [&] {
        RecordingTraceCanvas canvas;
        PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
        const auto texts = canvas.Only("text ");
        return std::vector<std::string>(texts.begin(), texts.begin() + 2);
    };
    EXPECT_EQ(ShownLines(a), InputMode::DataLines);
    EXPECT_EQ(labels(), (std::vector<std::string>{"text 10 5 d7", "text 10 33 d6"}));
    // 196 is the top of d0's band at this height, so y 198 falls inside it.
    EXPECT_EQ(ChannelAt(a, view, 196 + 2), std::optional<int>(0)); // d0's band takes the mouse too

    // The next capture samples what the settings say, and is shown so.
    ++a.State.CaptureSerial;
    EXPECT_EQ(ShownLines(a), InputMode::StatusLines);
    EXPECT_EQ(labels(), (std::vector<std::string>{"text 1 5 Busy", "text 1 33 ACK"}));
}

TEST(PaintBox1Paint, NamesAreWrittenInTheLineColourThenBlackAgain)
{
    Analyzer a = MakeAnalyzer(100000, 255);
    a.State.Graph.Lines[7].Color = 0x0000FF;
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
    const auto& calls = canvas.calls();
    // Lines without a name still get a text call with an empty string, found here with its
    // trailing space.
    auto name = std::find(calls.begin(), calls.end(), "text 35 5 ");
    ASSERT_NE(name, calls.end());
    // ToRgb turns the line colour 0x0000FF into ff0000 for the font.
    EXPECT_EQ(*(name - 1), "fontcolor ff0000");
    EXPECT_EQ(*(name + 1), "fontcolor 000000");
}

TEST(PaintBox1Paint, NamesAreWrittenOverTheTraces)
{
    Analyzer a = MakeAnalyzer(100000, 0x55);
    a.State.Graph.Lines[0].Name = "CLK";
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
    const auto& calls = canvas.calls();
    const auto name = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.ends_with(" CLK"); });
    ASSERT_NE(name, calls.end());
    EXPECT_TRUE(name->starts_with("text 35 "));
    // After the last point of every trace, on the band's background.
    const auto lastPoint =
        std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.starts_with("line 580 "); });
    ASSERT_NE(lastPoint, calls.rend());
    EXPECT_GT(name - calls.begin(), calls.rend() - lastPoint - 1);
    const auto brush = std::find_if(std::make_reverse_iterator(name), calls.rend(),
                                    [](const auto& c) { return c.starts_with("brush "); });
    ASSERT_NE(brush, calls.rend());
    // The last brush set before the name is white, the bands' background.
    EXPECT_EQ(*brush, "brush ffffff");
}

TEST(PaintBox1Paint, ShowAllChangesMarksEveryColumnWhereALineChanges)
{
    // A one-sample pulse on every line between two picks of column 100, and a lasting rise of line 3
    // inside column 300: the picks see only the rise.
    Analyzer a = MakeAnalyzer(1000000, 0);
    a.Settings.DrawMultiply = 1;
    // Column x picks sample RoundHalfEven(1 + 1e6 * (x - 31) / 550), the rule the traces sample
    // by.
    const auto pick = [](int x) { return RoundHalfEven(1.0 + 1000000.0 * (x - 31) / 550.0); };
    // Buffer index k holds logical sample k + 1, so this sets the sample just after column 100's
    // pick, which no pick reads.
    a.State.SampleBuffer[static_cast<std::size_t>(pick(100))] = 0xFF;
    for (auto k = pick(300) + 5; k <= 1000000; ++k)
        a.State.SampleBuffer[static_cast<std::size_t>(k - 1)] |= 0x08;
    ++a.State.CaptureSerial;

    const auto marks = [&](bool on, int n) {
        PlotView view;
        a.Settings.ShowAllChanges = on;
        RecordingTraceCanvas canvas;
        PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
        const TChannel& line = a.State.Graph.Lines[static_cast<std::size_t>(n)];
        // Trace points lie on the high or the low row; a mark reaches one row below the low one.
        std::vector<int> columns;
        for (const Point& p : TracePoints(canvas.calls(), a, n)) {
            // Marks are the only points drawn one row below the low row.
            if (p.Y == line.LowY + 1)
                columns.push_back(p.X);
        }
        // A mark starts with a move to the high row of its column.
        const auto moves = canvas.Only("move ");
        for (int x : columns)
            EXPECT_NE(
                std::find(moves.begin(), moves.end(), "move " + std::to_string(x) + " " + std::to_string(line.HighY)),
                moves.end());
        return columns;
    };
    for (int n = 0; n < 8; ++n) {
        EXPECT_TRUE(marks(false, n).empty()) << n; // the default picking rule alone
        EXPECT_EQ(marks(true, n), (n == 3 ? std::vector<int>{100, 300} : std::vector<int>{100})) << n;
    }
}

TEST(PaintBox1Paint, ShowAllChangesAddsNothingWhereEverySampleIsDrawn)
{
    // 300 samples over 550 columns: each sample has its own point already.
    Analyzer a = MakeAnalyzer(300, 0);
    for (std::size_t i = 0; i < 300; i += 2)
        a.State.SampleBuffer[i] = 0xFF;
    PlotView plain;
    PlotView marked;
    RecordingTraceCanvas plainCanvas;
    RecordingTraceCanvas markedCanvas;
    PaintBox1Paint(a, plain, plainCanvas, kPaintBoxHeight);
    a.Settings.ShowAllChanges = true;
    PaintBox1Paint(a, marked, markedCanvas, kPaintBoxHeight);
    EXPECT_EQ(plainCanvas.calls(), markedCanvas.calls());
}

TEST(PaintBox1Paint, CursorsKeepTheirSamplesAndOnlyThoseInViewAreDrawn)
{
    Analyzer a = MakeAnalyzer(100000, 255);
    a.State.ViewFirst = 40001;
    a.State.ViewLast = 60000;
    PlotView view;
    view.Cursors.Cursor1Sample = 50001;
    view.Cursors.Cursor2Sample = 70001; // right of the view
    view.Cursors.Cursor1Shown = view.Cursors.Cursor2Shown = true;
    view.Buttons.ZoomSel = true;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);

    const std::int32_t x = SampleToX(a.State, 50001);
    // 31 + 550 x (50001 - 40001) / 20000 = 31 + 275 = 306.
    EXPECT_EQ(x, 306); // half way across the 550 trace columns
    EXPECT_EQ(view.Cursors.Cursor1Drawn, x);
    // Cursor2 at 70001 lies past the view's end of 60000, so nothing is drawn for it and
    // Cursor2Drawn is left empty.
    EXPECT_EQ(view.Cursors.Cursor2Drawn, std::nullopt);
    const auto& calls = canvas.calls();
    // Only one cursor line is drawn in xor.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "penmode xor"), 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "move " + std::to_string(x) + " 1"), calls.end());
    // Both stay placed, so the read-outs and zoom-to-cursors stay too.
    EXPECT_TRUE(view.Cursors.Cursor1Shown && view.Cursors.Cursor2Shown && view.Buttons.ZoomSel);
    // 20 000 samples between the cursors at 1 MHz read as 20 ms.
    EXPECT_EQ(view.Times.DeltaTime, "20 ms");
}

TEST(KresliXin1, PicksOneSamplePerColumnAndMissesPulsesBetweenPicks)
{
    Analyzer a = MakeAnalyzer(1000000, 0);
    a.Settings.DrawMultiply = 1;
    auto pick = [](int x) { return RoundHalfEven(1.0 + 1000000.0 * (x - 31) / 550.0); };
    // Only the samples the rule picks are high: every drawn point must then be on the 1 row.
    for (int x = 31; x <= 580; ++x)
        a.State.SampleBuffer[static_cast<std::size_t>(pick(x) - 1)] = 0x80;
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
    const auto points = TracePoints(canvas.calls(), a, 7);
    ASSERT_EQ(points.size(), 550u);
    for (int x = 31; x <= 580; ++x)
        ASSERT_EQ(points[static_cast<std::size_t>(x - 31)], (Point{x, 5})) << x;

    // A one-sample pulse just after a pick is never looked at.
    Analyzer quiet = MakeAnalyzer(1000000, 0);
    quiet.Settings.DrawMultiply = 1;
    // Index pick(100) is the sample after column 100's pick, so no column reads it and every trace
    // stays on its low row.
    quiet.State.SampleBuffer[static_cast<std::size_t>(pick(100))] = 0xFF;
    RecordingTraceCanvas quietCanvas;
    PaintBox1Paint(quiet, view, quietCanvas, kPaintBoxHeight);
    for (int n = 0; n < 8; ++n) {
        for (const auto& p : TracePoints(quietCanvas.calls(), quiet, n))
            ASSERT_EQ(p.Y, quiet.State.Graph.Lines[static_cast<std::size_t>(n)].LowY) << n << " at " << p.X;
    }
}

TEST(KresliXin1, AViewReachingBeforeTheCaptureStartsTheTraceAtSample1)
{
    // View -500..1499 of 100 000 samples: sample 1 falls in column 168 (SampleToX rounds it to 169).
    const struct
    {
        int DrawMultiply, FirstX;
    } cases[] = {{1, 169}, {3, 168}};
    for (const auto& c : cases) {
        Analyzer a = MakeAnalyzer(100000, 0);
        a.Settings.DrawMultiply = c.DrawMultiply;
        a.State.ViewFirst = -500;
        a.State.ViewLast = 1499;
        PlotView view;
        RecordingTraceCanvas canvas;
        PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
        const auto points = TracePoints(canvas.calls(), a, 0);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front().X, c.FirstX) << c.DrawMultiply;
        // Sample 1 maps to 31 + 550 x 501 / 2000 = 168.775, which rounds to 169.
        EXPECT_EQ(SampleToX(a.State, 1.0), 169);
        const auto moves = canvas.Only("move ");
        // The trace starts with exactly one move, at its first column on the low row.
        EXPECT_EQ(std::count(moves.begin(), moves.end(),
                             "move " + std::to_string(c.FirstX) + " " + std::to_string(a.State.Graph.Lines[0].LowY)),
                  1);
    }
}

TEST(KresliVse, DrawsEverySampleWhenFewerThanColumnsTimesMultiply)
{
    // 550 columns x DrawMultiply 3 = 1650: one sample less switches to one point per sample.
    const struct
    {
        std::int32_t ViewFirst, ViewLast;
        bool EverySample;
    } cases[] = {{1, 1649, true}, {1, 1650, false}, {99001, 100500, true}};
    for (const auto& c : cases) {
        Analyzer a = MakeAnalyzer(100000, 0);
        a.State.ViewFirst = c.ViewFirst;
        a.State.ViewLast = c.ViewLast;
        PlotView view;
        RecordingTraceCanvas canvas;
        PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
        const auto points = TracePoints(canvas.calls(), a, 0);
        if (!c.EverySample) {
            EXPECT_EQ(points.size(), 1650u);
            // Three picks in each column; one point per sample would put the third at column 32.
            EXPECT_EQ(points[2].X, 31);
            EXPECT_EQ(points[3].X, 32);
            continue;
        }
        // Points stop at the buffer's last sample even when the view reaches beyond it.
        const std::int32_t last = std::min(c.ViewLast, a.Settings.BufferSize);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(last - c.ViewFirst + 1)) << c.ViewFirst;
        for (std::int32_t k = c.ViewFirst; k <= last; ++k)
            ASSERT_EQ(points[static_cast<std::size_t>(k - c.ViewFirst)].X, SampleToX(a.State, k)) << k;
    }
}

TEST(TraceDrawing, ReadsSamplesInLogicalOrderThroughRingStart)
{
    Analyzer a = MakeAnalyzer(100000, 0);
    a.State.RingStart = 50001;
    // With RingStart 50001, logical sample 1 is buffer index 50000.
    a.State.SampleBuffer[50000] = 0x01; // logical sample 1
    a.State.ViewLast = 1000;
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
    const auto points = TracePoints(canvas.calls(), a, 0);
    // 1000 samples in view, fewer than 1650, so each gets its own point.
    ASSERT_EQ(points.size(), 1000u);
    EXPECT_EQ(points[0].Y, a.State.Graph.Lines[0].HighY);
    // Only logical sample 1 has bit 0 set, so the first point is high and the second low.
    EXPECT_EQ(points[1].Y, a.State.Graph.Lines[0].LowY);
}

TEST(TraceDrawing, CostDependsOnColumnsNotOnBufferSize)
{
    std::vector<std::size_t> counts;
    for (std::int32_t size : {100000, 10000000}) {
        Analyzer a = MakeAnalyzer(size, 0x55);
        a.Settings.DrawMultiply = 20;
        // The rate matches the size so both views span one second and the axis draws the same
        // calls.
        a.State.SampleRate = size; // one second in view either way, so the axis is the same
        PlotView view;
        RecordingTraceCanvas canvas;
        PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
        counts.push_back(canvas.calls().size());
    }
    EXPECT_EQ(counts[0], counts[1]);
    // The bound is 20 picks in each of 550 columns for each of 8 lines, with 200 more calls
    // allowed.
    EXPECT_LT(counts[0], 8u * 550u * 20u + 200u);
}

TEST(TraceDrawing, APaintBeforeTheFirstLayoutDrawsNoTraces)
{
    Analyzer a = MakeAnalyzer(1000000, 0);
    // With PlotRight 0 there are no trace columns, yet the bands and axis bar are still framed.
    a.State.PlotRight = 0; // not laid out yet
    PlotView view;
    RecordingTraceCanvas canvas;
    PaintBox1Paint(a, view, canvas, kPaintBoxHeight);
    EXPECT_EQ(canvas.Only("rect ").size(), 9u);
    EXPECT_TRUE(canvas.Only("line ").empty());
}

TEST(CursPaint, DrawsAnXorLineOverTheBandsAndRestoresThePenMode)
{
    Analyzer a = MakeAnalyzer(100000, 255);
    a.State.Graph.Background = 0xFFFFFF;
    a.State.CursorColor = clRed;
    PlotView view;
    BandGeometry(a.State.Graph, view, kPaintBoxHeight);
    RecordingTraceCanvas canvas;
    CursPaint(a, view, canvas, 200);
    EXPECT_EQ(canvas.calls(),
              (std::vector<std::string>{"pen 00ffff 1", "penmode xor", "move 200 1", "line 200 222", "penmode copy"}));
    EXPECT_EQ(canvas.GetPenMode(), PenMode::Copy);
}

} // namespace
} // namespace pravex
