#include <pravex/TimeAxis.h>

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

void TimeAxisPaint(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas)
{
    const AnalyzerState& state = analyzer.State;
    const AnalyzerSettings& settings = analyzer.Settings;
    const int base = state.Graph.Lines[0].Top + 2 * view.LineGap + view.LineHeight;
    const double inView = static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0;
    const double rate = state.SampleRate;

    canvas.SetPen(ToRgb(clBlack), 1);
    canvas.SetBrush(ToRgb(clBlack));
    canvas.Rectangle(30, base + 5, state.PlotRight + 1, base + 7);

    if (const auto step = MarkStepFor(inView, settings.TimeMarks, rate))
        view.MarkStep = *step;
    if (state.ViewFirst <= 1) {
        view.FirstMark = 0.0;
    } else if (view.MarkStep > 0.0 && rate > 0.0) {
        const double first = Round((state.ViewFirst / rate + 0.45 * view.MarkStep) / view.MarkStep) * view.MarkStep;
        if (std::isfinite(first))
            view.FirstMark = first;
    }

    // Marks need a positive step and a known rate; before the first measurement the axis is a bare bar
    // and xlabel keeps its caption. The count is also held to the plot's columns, so a stale step can
    // never run away.
    if (view.MarkStep > 0.0 && rate > 0.0) {
        const bool inSeconds = inView / rate > 1.0;
        const int maxMarks = state.PlotRight - 30 + 1;
        double t = view.FirstMark;
        // A label that would run into the one before it is left out (its mark stays): at high zoom the
        // labels grow longer than the marks lie apart.
        int labelsEnd = std::numeric_limits<int>::min();
        for (int marks = 0; marks < maxMarks && t * rate <= state.ViewLast && t * rate <= settings.BufferSize;
             ++marks) {
            const int x = SampleToX(state, t * rate + 1.0);
            canvas.MoveTo(x, base + 7);
            canvas.LineTo(x, base + 15);
            canvas.SetBrush(ToRgb(clSilver));
            view.XLabel = inSeconds ? "-> čas [s]" : "-> čas [ms]";
            const std::string label = MarkLabel(t, inSeconds);
            const int width = canvas.TextWidth(label);
            const int left = RoundToInt32(x - 0.5 * width);
            if (left > labelsEnd) {
                canvas.TextOut(left, base + 17, label);
                labelsEnd = left + width + kLabelGap;
            }
            t += view.MarkStep;
        }
    }

    if (settings.TriggerEnabled) {
        const int x = SampleToX(state, settings.PreTrigger * 0.01 * settings.BufferSize + 1.0);
        canvas.SetPen(ToRgb(clRed), 1);
        for (int j = -3; j <= 3; ++j) {
            canvas.MoveTo(x, base + 7);
            canvas.LineTo(x + j, base + 15);
        }
        canvas.SetPen(ToRgb(clBlack), 1);
    }
}

void WriteTime(const AnalyzerState& state, PlotView& view)
{
    const double rate = state.SampleRate;
    const double t1 = (XToSample(state, view.Cursors.Cursor1X) - 1.0) / rate;
    const double t2 = (XToSample(state, view.Cursors.Cursor2X) - 1.0) / rate;
    const double diff = t2 - t1;
    const double d = std::fabs(diff);
    // Without a usable rate the read-outs stay as they were.
    if (!(rate > 0.0) || !std::isfinite(diff))
        return;

    view.Times.DeltaTimeColor = d < 10.0 / rate ? clRed : clBlack;
    if (d < 0.001)
        view.Times.DeltaTime = FormatReal(diff * 1000000.0, 3) + " us";
    else if (d < 1.0)
        view.Times.DeltaTime = FormatReal(diff * 1000.0, 3) + " ms";
    else
        view.Times.DeltaTime = FormatReal(diff, 3) + " s";

    if (d == 0.0) {
        view.Times.DeltaFreqz = "nedef.";
        return;
    }
    const double f = 1.0 / d;
    if (f < 1000.0)
        view.Times.DeltaFreqz = FormatReal(f, 3) + " Hz";
    else if (f < 1000000.0)
        view.Times.DeltaFreqz = FormatReal(f * 0.001, 3) + " kHz";
    else
        view.Times.DeltaFreqz = FormatReal(f * 0.000001, 3) + " MHz";
}

void timesClick(PlotView& view, TraceCanvas& canvas)
{
    view.Times.Enabled = !view.Times.Enabled;
    view.Times.DeltaTimeColor = clBlack;
    view.Times.DeltaTime = kUnknownText;
    view.Times.DeltaFreqz = kUnknownText;
    canvas.Invalidate();
}

} // namespace pravex
