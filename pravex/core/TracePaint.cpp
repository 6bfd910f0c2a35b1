/*
 * Lays out the main form from the window's outer size and paints the trace view: eight line bands,
 * their labels, a level trace for each shown line, optional change marks, the time axis and the
 * XOR cursors. resizeform runs FormGeometry and stores PlotRight in the analyzer state, and every
 * drawing helper here reads it as the last trace column, the first being 31. PaintBox1Paint calls
 * BandGeometry first, which writes LineHeight and LineGap into the view and the rows into the
 * graph's lines; the cursor drawing and ChannelAt depend on those values. view.SubStep and
 * view.FirstPoint are shared between the paint and its helpers.
 */
#include <pravex/OverviewStrip.h>
#include <pravex/TimeAxis.h>
#include <pravex/TracePaint.h>

#include <algorithm>
#include <vector>

namespace pravex {

namespace {

int Round(double value)
{
    return RoundToInt32(value);
}

std::string LineLabel(InputMode input, int n)
{
    if (input == InputMode::DataLines)
        return DataLineName(n);
    return std::string(StatusLineName(n));
}

// Gives the x of a line's label in the margin, which lies left of the bands starting at x 30.
int LabelColumn(InputMode input, int n)
{
    if (input == InputMode::DataLines)
        return 10;
    // Busy and ACK are the wider status names and start further left.
    return n >= 6 ? 1 : 6;
}

// Line n is bit n of the sample: a set bit lies on the band's high row, a clear one on its low
// row.
int LevelRow(const Analyzer& analyzer, int n, std::uint8_t sample)
{
    const TChannel& line = analyzer.State.Graph.Lines[static_cast<std::size_t>(n)];
    return BitSet(sample, n) ? line.HighY : line.LowY;
}

// Joins each point to the one before it, so a trace is a polyline. The caller sets FirstPoint
// before each trace, so that its first point only moves the pen and is not joined to the previous
// trace's end.
void DrawPoint(PlotView& view, TraceCanvas& canvas, int x, int y)
{
    if (view.FirstPoint)
        canvas.MoveTo(x, y);
    canvas.LineTo(x, y);
    view.FirstPoint = false;
}

// The logical sample that pick j (1..DrawMultiply) of column x looks at.
std::int64_t PickedSample(const Analyzer& analyzer, const PlotView& view, std::int32_t x, int j)
{
    // SubStep is the number of samples between picks. For example, with SubStep 2.5, DrawMultiply
    // 2 and ViewFirst 1, column 33 starts at 2.5*2*2+1 = 11. Pick 1 reads sample 11, and pick 2
    // reads 13.5, which half-even rounding turns into 14.
    const double columnStart = view.SubStep * analyzer.Settings.DrawMultiply * (x - 31.0) + analyzer.State.ViewFirst;
    return RoundHalfEven(view.SubStep * (j - 1) + columnStart);
}

} // namespace

FormLayout FormGeometry(int outerWidth, int outerHeight, const FormDesign& design)
{
    FormLayout l;
    // The size is held to the minimum form size, and the controls are placed from the right and
    // bottom edges. For example, at width 1000 GoBt is 180 wide and its left edge is at 790.
    const int wf = std::max(outerWidth, kMinFormWidth);
    const int hf = std::max(outerHeight, kMinFormHeight);
    l.Width = wf;
    l.Height = hf;

    l.StatusBar1 = design.StatusBar1;
    l.StatusBar1.Top = hf - 50;

    l.xlabel = design.xlabel;
    l.xlabel.Left = wf - 90;
    l.xlabel.Top = hf - 155;

    const int goWidth = Round(wf * 0.18);
    l.GoBt = {wf - goWidth - 30, hf - 133, goWidth, 55};
    l.StopBt = {l.GoBt.Left - 66, l.GoBt.Top + 15, 60, 25};
    l.Bevel1 = {Round(wf * 0.33), hf - 146, 170, 68};
    l.LeftBt = {l.Bevel1.Left + 10, hf - 140, 34, 25};
    l.RightBt = {l.LeftBt.Left + 34, hf - 140, 34, 25};
    const int resetHeight = design.ResetBt.Height;
    l.ResetBt = {l.LeftBt.Left, Round(hf - 115 + 0.5 * resetHeight + 5), 68, resetHeight};
    l.PlusBt = {l.RightBt.Left + 44, hf - 140, 34, 25};
    l.MinusBt = {l.PlusBt.Left + 39, hf - 140, 34, 25};
    l.ZoomSelBt = {l.PlusBt.Left, l.PlusBt.Top + 30, 34, 25};
    l.PaintBox1 = {0, design.PaintBox1.Top, wf - 25, hf - 160};
    // The annotation rows come out of the bottom of the paint box, and they never take more than
    // half of its height.
    const int rows = std::clamp(design.AnnotationRowsHeight, 0, l.PaintBox1.Height / 2);
    l.PaintBox1.Height -= rows;
    l.AnnotationRows = {0, l.PaintBox1.Top + l.PaintBox1.Height, l.PaintBox1.Width, rows};

    l.ProgressBar1 = design.ProgressBar1;
    l.ProgressBar1.Top = hf - 65;
    l.ProgressBar1.Width = wf;

    l.times = design.times;
    l.times.Left = 29;
    l.times.Top = hf - 151;

    l.StatusPanelWidths = {Round(wf * 0.45), Round(wf * 0.3), Round(wf * 0.25)};
    // The last trace column is one less than the paint box's width, so at width 1000 it is 974.
    l.PlotRight = l.PaintBox1.Width - 1;
    return l;
}

FormLayout resizeform(Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int outerWidth, int outerHeight,
                      const FormDesign& design)
{
    FormLayout layout = FormGeometry(outerWidth, outerHeight, design);
    if (analyzer.Settings.ShowOverview)
        layout = WithOverview(layout);
    // Every later paint, axis and cursor computation reads this column from the state, so it has
    // to be stored before the repaint that Invalidate asks for.
    analyzer.State.PlotRight = layout.PlotRight;
    (void)view;
    canvas.Invalidate();
    return layout;
}

void BandGeometry(TGraph& graph, PlotView& view, int paintBoxHeight)
{
    view.LineHeight = Round((paintBoxHeight - 60) * 0.078125);
    view.LineGap = Round(view.LineHeight * 0.3);
    const double pitch = view.LineHeight + 2.0 * view.LineGap + 2.0;
    for (int n = 7; n >= 0; --n) {
        TChannel& line = graph.Lines[static_cast<std::size_t>(n)];
        line.Top = Round(pitch * (7 - n));
        line.HighY = line.Top + view.LineGap;
        line.LowY = line.Top + view.LineGap + view.LineHeight;
    }
}

int LowestShownLine(InputMode input)
{
    return input == InputMode::DataLines ? 0 : 3;
}

InputMode ShownLines(const Analyzer& analyzer)
{
    const AnalyzerState& state = analyzer.State;
    // Imported lines are shown only while the capture still belongs to that import, as the
    // matching nonzero serial shows. Otherwise the lines come from the input setting.
    if (state.ImportedSerial != 0 && state.ImportedSerial == state.CaptureSerial && state.CaptureLines)
        return *state.CaptureLines;
    return analyzer.Settings.Input;
}

void PaintBox1Paint(Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int paintBoxHeight)
{
    AnalyzerState& state = analyzer.State;
    const AnalyzerSettings& settings = analyzer.Settings;
    TGraph& graph = state.Graph;

    // A fresh picture: no cursor line is in it yet.
    view.Cursors.Cursor1Drawn.reset();
    view.Cursors.Cursor2Drawn.reset();
    // Copy mode is set because the cursors are drawn in XOR mode and a paint has to start from
    // normal drawing.
    canvas.SetPenMode(PenMode::Copy);

    BandGeometry(graph, view, paintBoxHeight);
    canvas.SetPen(ToRgb(clBlack), 1);
    canvas.SetBrush(ToRgb(graph.Background));
    for (int n = 7; n >= 0; --n) {
        const int top = graph.Lines[static_cast<std::size_t>(n)].Top;
        // Each band's rectangle spans from x 30 to PlotRight and is one pitch high, without the
        // two spare pixels' overlap into the next band.
        canvas.Rectangle(30, top, state.PlotRight + 1, Round(top + 2.0 * view.LineGap + view.LineHeight + 2) - 1);
    }

    const InputMode input = ShownLines(analyzer);
    const int lowest = LowestShownLine(input);
    auto textRow = [&](int n) {
        return Round(graph.Lines[static_cast<std::size_t>(n)].HighY + 0.5 * view.LineHeight - 8);
    };

    canvas.SetFontColor(ToRgb(clBlack));
    canvas.SetBrush(ToRgb(clBtnFace));
    for (int n = 7; n >= lowest; --n)
        canvas.TextOut(LabelColumn(input, n), textRow(n), LineLabel(input, n));

    const double columns = static_cast<double>(state.PlotRight) - 30.0;
    const double inView = static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0;
    // Without trace columns (a paint before the first layout) there is nothing to draw the samples on,
    // and walking them one by one would cost the whole buffer.
    const int lowestTrace = columns >= 1.0 && settings.DrawMultiply >= 1 ? lowest : 8;
    // Every trace picks the same samples: they are read once, so a paint costs the same memory traffic
    // whether the capture holds a hundred thousand samples or ten million.
    std::vector<std::int16_t> picks;
    // SubStep is the number of samples per pick. At 1 or more, the traces use the picks; below 1,
    // each sample gets its own x.
    if (lowestTrace <= 7)
        view.SubStep = inView / (settings.DrawMultiply * columns);
    if (lowestTrace <= 7 && view.SubStep >= 1.0) {
        const int multiply = settings.DrawMultiply;
        std::vector<std::int64_t> positions;
        // The reservation gives one position for each pick of each of the PlotRight-30 columns,
        // which is exactly the count the loops push.
        positions.reserve(static_cast<std::size_t>(state.PlotRight - 30) * static_cast<std::size_t>(multiply));
        for (std::int32_t x = 31; x <= state.PlotRight; ++x) {
            for (int j = 1; j <= multiply; ++j)
                positions.push_back(PickedSample(analyzer, view, x, j));
        }
        // The picks of a large capture lie far apart; asking for the next ones early hides the misses.
        constexpr std::size_t kAhead = 16;
        const std::int64_t size = settings.BufferSize;
        picks.reserve(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
#if defined(__GNUC__)
            // Positions outside 1..BufferSize are not prefetched, because they have no physical
            // index in the ring.
            if (i + kAhead < positions.size()) {
                const std::int64_t k = positions[i + kAhead];
                if (k >= 1 && k <= size)
                    __builtin_prefetch(state.SampleBuffer.data() + PhysicalIndex(k, state.RingStart, size) - 1);
            }
#endif
            const auto sample = LogicalSample(analyzer, positions[i]);
            // A pick without a sample is kept as -1, and the drawing loop skips it, so no point is
            // drawn for that pick.
            picks.push_back(sample ? static_cast<std::int16_t>(*sample) : std::int16_t{-1});
        }
    }
    // Marks only where a column covers more than one sample: below that every sample is drawn anyway.
    std::vector<std::uint8_t> marks;
    if (settings.ShowAllChanges && lowestTrace <= 7 && view.SubStep * settings.DrawMultiply > 1.0) {
        view.Changes.Follow(analyzer);
        // Entry i of the marks belongs to column 31+i and holds one bit for each line that changes
        // within that column.
        marks = ColumnChanges(analyzer, view, view.Changes);
    }
    for (int n = 7; n >= lowestTrace; --n) {
        canvas.SetPen(ToRgb(graph.Lines[static_cast<std::size_t>(n)].Color), 1);
        view.FirstPoint = true;
        if (view.SubStep >= 1.0) {
            const TChannel& line = graph.Lines[static_cast<std::size_t>(n)];
            // The pointer advances in the same column and pick order that the positions were built
            // in, so each line reads the same shared picks.
            const std::int16_t* pick = picks.data();
            for (std::int32_t x = 31; x <= state.PlotRight; ++x) {
                for (int j = 1; j <= settings.DrawMultiply; ++j, ++pick) {
                    if (*pick >= 0)
                        DrawPoint(view, canvas, x,
                                  BitSet(static_cast<std::uint8_t>(*pick), n) ? line.HighY : line.LowY);
                }
            }
        } else {
            // Here there are fewer samples than picks, so each sample in the view is drawn at its
            // own column.
            KresliVse(analyzer, view, canvas, n);
        }
        const TChannel& line = graph.Lines[static_cast<std::size_t>(n)];
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (BitSet(marks[i], n)) {
                const int x = 31 + static_cast<int>(i);
                canvas.MoveTo(x, line.HighY);
                // The mark goes from the high row one pixel past the low row, so it is also seen
                // on a flat trace.
                canvas.LineTo(x, line.LowY + 1);
            }
        }
    }

    // Names last, on the band's background, so that a busy trace cannot hide them.
    canvas.SetBrush(ToRgb(graph.Background));
    for (int n = 7; n >= lowest; --n) {
        const TChannel& line = graph.Lines[static_cast<std::size_t>(n)];
        canvas.SetFontColor(ToRgb(line.Color));
        canvas.TextOut(35, textRow(n), line.Name);
        canvas.SetFontColor(ToRgb(clBlack));
    }
    canvas.SetPen(ToRgb(clBlack), 1);

    // The cursors go last because they are XOR lines drawn over the finished picture, axis
    // included.
    TimeAxisPaint(analyzer, view, canvas);
    DrawCursors(analyzer, view, canvas);
}

void KresliXin1(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x, int n)
{
    // Draws one column without the shared pick buffer, using the same picks that PickedSample
    // gives the paint. A pick without a sample draws no point.
    const int multiply = analyzer.Settings.DrawMultiply;
    for (int j = 1; j <= multiply; ++j) {
        const auto sample = LogicalSample(analyzer, PickedSample(analyzer, view, x, j));
        if (!sample)
            continue;
        DrawPoint(view, canvas, x, LevelRow(analyzer, n, *sample));
    }
}

void KresliVse(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int n)
{
    const AnalyzerState& state = analyzer.State;
    // Positions outside the capture are skipped, so only the part of the view that holds samples is walked.
    const std::int64_t first = std::max<std::int64_t>(state.ViewFirst, 1);
    const std::int64_t last = std::min<std::int64_t>(state.ViewLast, analyzer.Settings.BufferSize);
    for (std::int64_t k = first; k <= last; ++k) {
        const auto sample = LogicalSample(analyzer, k);
        if (!sample)
            continue;
        // SampleToX places each sample, so when there are few samples the points stand apart and
        // DrawPoint joins them with lines.
        DrawPoint(view, canvas, SampleToX(state, static_cast<double>(k)), LevelRow(analyzer, n, *sample));
    }
}

std::vector<std::uint8_t> ColumnChanges(const Analyzer& analyzer, const PlotView& view, const ChangeSummary& changes)
{
    const AnalyzerState& state = analyzer.State;
    std::vector<std::uint8_t> out;
    if (state.PlotRight < 31)
        return out;
    out.reserve(static_cast<std::size_t>(state.PlotRight - 30));
    // Logical samples are 1-based here and 0-based in the summary.
    std::int64_t first = PickedSample(analyzer, view, 31, 1);
    for (std::int32_t x = 31; x <= state.PlotRight; ++x) {
        const std::int64_t next = PickedSample(analyzer, view, x + 1, 1);
        // Column x covers the samples from its first pick up to just before the next column's
        // first pick. For example, if the picks start at 1 and 6, the summary is asked for 0-based
        // samples 0 to 4.
        out.push_back(changes.ChangesIn(first - 1, next - 2));
        first = next;
    }
    return out;
}

void CursPaint(const Analyzer& analyzer, const PlotView& view, TraceCanvas& canvas, std::int32_t x)
{
    const TGraph& graph = analyzer.State.Graph;
    // The pen mode is put back afterwards, so the caller's later drawing is not XORed.
    const PenMode previous = canvas.GetPenMode();
    // XOR with background ^ cursor turns the background into the cursor colour and back again.
    canvas.SetPen(ToRgb(graph.Background) ^ ToRgb(analyzer.State.CursorColor), 1);
    canvas.SetPenMode(PenMode::Xor);
    canvas.MoveTo(x, graph.Lines[7].Top + 1);
    canvas.LineTo(x, graph.Lines[0].Top + 2 * view.LineGap + view.LineHeight);
    canvas.SetPenMode(previous);
}

} // namespace pravex

namespace pravex {

std::optional<std::int32_t> CursorColumn(const AnalyzerState& state, std::int32_t sample)
{
    if (sample < state.ViewFirst || sample > state.ViewLast || state.PlotRight < 31)
        return std::nullopt;
    // The view's last sample lands just right of the last column; it is drawn there.
    return std::clamp(SampleToX(state, sample), 31, state.PlotRight);
}

void DrawCursors(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas)
{
    CursorState& c = view.Cursors;
    // The assignment records where each cursor was drawn, or nothing when it lies outside the
    // view. A cursor that is not shown keeps the reset it got at the start of the paint.
    if (c.Cursor1Shown && (c.Cursor1Drawn = CursorColumn(analyzer.State, c.Cursor1Sample)))
        CursPaint(analyzer, view, canvas, *c.Cursor1Drawn);
    if (c.Cursor2Shown && (c.Cursor2Drawn = CursorColumn(analyzer.State, c.Cursor2Sample)))
        CursPaint(analyzer, view, canvas, *c.Cursor2Drawn);
    // The rate may have changed under the cursors (a new capture).
    if (c.Cursor1Shown || c.Cursor2Shown)
        WriteTime(analyzer.State, view);
}

std::optional<int> ChannelAt(const Analyzer& analyzer, const PlotView& view, int y)
{
    const TGraph& graph = analyzer.State.Graph;
    // A band's hit height is its full pitch, the same as in BandGeometry. Lines below the lowest
    // shown line are never reported.
    const int height = 2 * view.LineGap + view.LineHeight + 2;
    for (int n = 7; n >= LowestShownLine(ShownLines(analyzer)); --n) {
        const int top = graph.Lines[static_cast<std::size_t>(n)].Top;
        if (y >= top && y < top + height)
            return n;
    }
    return std::nullopt;
}

} // namespace pravex
