#include <pravex/TimeAxis.h>

#include <pravex/Measure.h>

#include <cmath>
#include <limits>

namespace pravex {

namespace {

/// Pixels kept free between two axis labels.
constexpr int kLabelGap = 4;

double Round(double value)
{
    return static_cast<double>(RoundHalfEven(value));
}

} // namespace

std::optional<double> MarkStepFor(double inView, int timeMarks, double sampleRate)
{
    const double raw = inView / timeMarks / sampleRate;
    if (!std::isfinite(raw) || raw <= 0.0)
        return std::nullopt;
    double scale = 1.0;
    while (raw * scale < 1.0)
        scale *= 10.0;
    const double step = Round(raw * scale) / scale;
    if (!std::isfinite(step) || step <= 0.0)
        return std::nullopt;
    return step;
}

std::string MarkLabel(double t, bool inSeconds)
{
    if (inSeconds)
        return FormatReal(Round(t * 1000.0) * 0.001, 3);
    return FormatReal(Round(t * 1000000.0) * 0.001, 3);
}

void TextOutCentred(TraceCanvas& canvas, int x, int y, const std::string& text)
{
    const int width = canvas.TextWidth(text);
    canvas.TextOut(RoundToInt32(x - 0.5 * width), y, text);
}

TimeAxisMarks ComputeTimeAxis(const Analyzer& analyzer, const PlotView& previous)
{
    const AnalyzerState& state = analyzer.State;
    const AnalyzerSettings& settings = analyzer.Settings;
    const double inView = static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0;
    const double rate = state.SampleRate;

    TimeAxisMarks axis;
    axis.MarkStep = previous.MarkStep;
    axis.FirstMark = previous.FirstMark;
    axis.XLabel = previous.XLabel;
    if (const auto step = MarkStepFor(inView, settings.TimeMarks, rate))
        axis.MarkStep = *step;
    if (state.ViewFirst <= 1) {
        axis.FirstMark = 0.0;
    } else if (axis.MarkStep > 0.0 && rate > 0.0) {
        const double first = Round((state.ViewFirst / rate + 0.45 * axis.MarkStep) / axis.MarkStep) * axis.MarkStep;
        if (std::isfinite(first))
            axis.FirstMark = first;
    }

    // Marks need a positive step and a known rate; before the first measurement the axis is a bare bar
    // and xlabel keeps its caption. The count is also held to the plot's columns, so a stale step can
    // never run away.
    if (axis.MarkStep > 0.0 && rate > 0.0) {
        const bool inSeconds = inView / rate > 1.0;
        const int maxMarks = state.PlotRight - 30 + 1;
        double t = axis.FirstMark;
        for (int marks = 0; marks < maxMarks && t * rate <= state.ViewLast && t * rate <= settings.BufferSize;
             ++marks) {
            axis.Marks.push_back({SampleToX(state, t * rate + 1.0), MarkLabel(t, inSeconds)});
            axis.XLabel = inSeconds ? "-> čas [s]" : "-> čas [ms]";
            t += axis.MarkStep;
        }
    }

    if (settings.TriggerEnabled)
        axis.TriggerX = SampleToX(state, settings.PreTrigger * 0.01 * settings.BufferSize + 1.0);
    return axis;
}

void DrawTimeAxis(const TimeAxisMarks& axis, std::int32_t base, std::int32_t plotRight, TraceCanvas& canvas)
{
    canvas.SetPen(ToRgb(clBlack), 1);
    canvas.SetBrush(ToRgb(clBlack));
    canvas.Rectangle(30, base + 5, plotRight + 1, base + 7);
    // A label that would run into the one before it is left out (its mark stays): at high zoom the
    // labels grow longer than the marks lie apart. So is one the plot's right edge would cut ("10"
    // shown as "1").
    int labelsEnd = std::numeric_limits<int>::min();
    for (const AxisMark& mark : axis.Marks) {
        canvas.MoveTo(mark.X, base + 7);
        canvas.LineTo(mark.X, base + 15);
        canvas.SetBrush(ToRgb(clSilver));
        const int width = canvas.TextWidth(mark.Label);
        const int left = RoundToInt32(mark.X - 0.5 * width);
        if (left > labelsEnd && left + width <= plotRight + 1) {
            canvas.TextOut(left, base + 17, mark.Label);
            labelsEnd = left + width + kLabelGap;
        }
    }
    if (axis.TriggerX) {
        const int x = *axis.TriggerX;
        canvas.SetPen(ToRgb(clRed), 1);
        for (int j = -3; j <= 3; ++j) {
            canvas.MoveTo(x, base + 7);
            canvas.LineTo(x + j, base + 15);
        }
        canvas.SetPen(ToRgb(clBlack), 1);
    }
}

void TimeAxisPaint(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas)
{
    TimeAxisMarks axis = ComputeTimeAxis(analyzer, view);
    view.MarkStep = axis.MarkStep;
    view.FirstMark = axis.FirstMark;
    view.XLabel = axis.XLabel;
    const int base = analyzer.State.Graph.Lines[0].Top + 2 * view.LineGap + view.LineHeight;
    DrawTimeAxis(axis, base, analyzer.State.PlotRight, canvas);
}

void WriteTime(const AnalyzerState& state, PlotView& view)
{
    const double rate = state.SampleRate;
    // The difference in samples first: whole samples apart read exactly, wherever the cursors stand.
    const double diff = (static_cast<double>(view.Cursors.Cursor2Sample) - view.Cursors.Cursor1Sample) / rate;
    const double d = std::fabs(diff);
    // Without a usable rate the read-outs stay as they were.
    if (!(rate > 0.0) || !std::isfinite(diff))
        return;

    view.Times.DeltaTimeColor = d < 10.0 / rate ? clRed : clBlack;
    view.Times.DeltaTime = FormatSeconds(diff);
    view.Times.DeltaFreqz = d == 0.0 ? "nedef." : FormatHertz(1.0 / d);
}

void timesClick(PlotView& view)
{
    view.Times.Enabled = !view.Times.Enabled;
    // Either way the cursors go: off, none may show; on, the user places them anew.
    view.Cursors.Cursor1Shown = false;
    view.Cursors.Cursor2Shown = false;
    view.Cursors.Dragging = false;
    view.Buttons.ZoomSel = false;
    view.Times.DeltaTimeColor = clBlack;
    view.Times.DeltaTime = kUnknownText;
    view.Times.DeltaFreqz = kUnknownText;
}

} // namespace pravex
