/*
 * Turns the measurements into what the plot panel shows: a table row per shown line, plus hover
 * text or a snapped cursor under the mouse. PanelSpan picks the samples the table covers, and
 * MeasureRows runs MeasureRange over them and formats each line. LineAtRow and OnTraces map a
 * mouse position to a line and a sample before HoverText asks PulseAt or SnapSample asks
 * NearestEdge. Cursor and screen positions are 1-based logical samples, so each crossing into the
 * 0-based capture subtracts or adds one.
 */
#include <pravex/MeasureView.h>

#include <algorithm>

namespace pravex {

namespace {

// Gives min / max / mean width in seconds, or "-" when no run was complete or the rate is not
// positive.
std::string Widths(const WidthFigures& w, double rate)
{
    const auto mean = w.Mean();
    if (!mean || !(rate > 0.0))
        return "-";
    return FormatSeconds(static_cast<double>(w.Min) / rate) + " / " + FormatSeconds(static_cast<double>(w.Max) / rate) +
           " / " + FormatSeconds(*mean / rate);
}

// Only x from 31 to the plot's right edge counts, and only with a positive buffer size setting.
bool OnTraces(const Analyzer& analyzer, int x)
{
    return x >= 31 && x <= analyzer.State.PlotRight && analyzer.Settings.BufferSize > 0;
}

} // namespace

// The span narrows only when both cursors are shown; otherwise it is the whole capture. Cursors 5
// and 2 give first 1 and end 5, the 0-based samples of logical 2 to 5.
SampleSpan PanelSpan(const Analyzer& analyzer, const PlotView& view)
{
    const std::int64_t size = CaptureSamples::Of(analyzer).Size();
    const CursorState& c = view.Cursors;
    if (!c.Cursor1Shown || !c.Cursor2Shown)
        return {0, size};
    const std::int64_t a = c.Cursor1Sample;
    const std::int64_t b = c.Cursor2Sample;
    // Logical samples of the cursors are 1-based; the span is 0-based and holds both.
    const std::int64_t first = std::clamp<std::int64_t>(std::min(a, b) - 1, 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(std::max(a, b), first, size);
    return {first, end};
}

std::vector<MeasureRow> MeasureRows(const Analyzer& analyzer, const SampleSpan& span)
{
    const double rate = analyzer.State.SampleRate;
    const InputMode input = ShownLines(analyzer);
    // edgeAtFrom is true, so a change right at the span start counts as an edge.
    const auto figures = MeasureRange(CaptureSamples::Of(analyzer), span.First, span.End, true);
    std::vector<MeasureRow> rows;
    // Rows go from bit 7 down to the lowest line the input mode shows, so higher lines come first.
    for (int bit = 7; bit >= LowestShownLine(input); --bit) {
        const ChannelFigures& f = figures[static_cast<std::size_t>(bit)];
        MeasureRow row;
        row.Bit = bit;
        row.Name = ReportedName(analyzer.State.Graph, input, bit);
        row.Rising = std::to_string(f.Rising);
        row.Falling = std::to_string(f.Falling);
        row.High = Widths(f.High, rate);
        row.Low = Widths(f.Low, rate);
        const auto meanPeriod = f.Period.Mean();
        row.Period = meanPeriod && rate > 0.0 ? FormatSeconds(*meanPeriod / rate) : "-";
        const auto frequency = f.Frequency(rate);
        row.Frequency = frequency ? FormatHertz(*frequency) : "-";
        const auto duty = f.Duty();
        row.Duty = duty ? FormatReal(*duty * 100.0, 2) + " %" : "-";
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each line owns rows Top to Top + 2 * LineGap + LineHeight inclusive; lines are tried from 7
// down, so where bands overlap the higher bit wins.
std::optional<int> LineAtRow(const Analyzer& analyzer, const PlotView& view, int y)
{
    const TGraph& graph = analyzer.State.Graph;
    for (int n = 7; n >= LowestShownLine(ShownLines(analyzer)); --n) {
        const int top = graph.Lines[static_cast<std::size_t>(n)].Top;
        if (y >= top && y <= top + 2 * view.LineGap + view.LineHeight)
            return n;
    }
    return std::nullopt;
}

std::optional<std::string> HoverText(const Analyzer& analyzer, const PlotView& view, int x, int y)
{
    const auto line = LineAtRow(analyzer, view, y);
    if (!line || !OnTraces(analyzer, x))
        return std::nullopt;
    const CaptureSamples samples = CaptureSamples::Of(analyzer);
    // XToSample gives a 1-based logical sample; minus one indexes the capture.
    const std::int64_t k = XToSample(analyzer.State, x) - 1;
    if (k < 0 || k >= samples.Size())
        return std::nullopt;
    return ReportedName(analyzer.State.Graph, ShownLines(analyzer), *line) + ": " +
           PulseText(PulseAt(samples, *line, k), analyzer.State.SampleRate);
}

// Returns the 1-based sample after the edge nearest the column's middle on the line under the
// mouse, or empty off the traces or with no edge between in-view samples.
std::optional<std::int32_t> SnapSample(const Analyzer& analyzer, const PlotView& view, int x, int y)
{
    const auto line = LineAtRow(analyzer, view, y);
    if (!line || !OnTraces(analyzer, x))
        return std::nullopt;
    const AnalyzerState& state = analyzer.State;
    // From the middle of the samples column x covers, so an edge anywhere in it is the nearest.
    const double columnFirst = XToSample(state, x) - 1.0;
    const double columnEnd = XToSample(state, x + 1) - 1.0;
    // A column covering 10.0 to 14.0 gives 10 + 3 / 2 = 11.5 before rounding; a column narrower
    // than one sample stays at its first.
    const std::int64_t middle = RoundHalfEven(columnFirst + std::max(0.0, columnEnd - columnFirst - 1.0) / 2.0);
    // The search stays within the view: never from the start of the capture, never past what is seen.
    const auto edge = NearestEdge(CaptureSamples::Of(analyzer), *line, middle, std::int64_t{state.ViewFirst} - 1,
                                  std::int64_t{state.ViewLast});
    if (!edge)
        return std::nullopt;
    // The edge lies between samples edge - 1 and edge (0-based): the cursor holds the later one.
    return static_cast<std::int32_t>(*edge + 1);
}

} // namespace pravex
