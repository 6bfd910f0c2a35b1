#pragma once

#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// The time between two marks for `inView` samples at `sampleRate` with `timeMarks` marks: one significant
/// digit below a second, whole seconds above. Nullopt when no positive step results (e.g. a rate of 0).
std::optional<double> MarkStepFor(double inView, int timeMarks, double sampleRate);

/// Text of an axis label at time t: seconds when the view spans more than one second, else milliseconds.
std::string MarkLabel(double t, bool inSeconds);

/// Draws a text horizontally centred on column x, measured with the window's regular font.
void TextOutCentred(TraceCanvas& canvas, int x, int y, const std::string& text);

/// One mark of the time axis: its column and its label.
struct AxisMark
{
    std::int32_t X = 0;
    std::string Label;
    bool operator==(const AxisMark&) const = default;
};

/// The time axis of one paint, computed without a canvas.
struct TimeAxisMarks
{
    /// Seconds between marks and the time of the first; the previous values where no new ones result.
    double MarkStep = 0.0;
    double FirstMark = 0.0;
    std::vector<AxisMark> Marks;
    /// Caption of xlabel; the previous one while no mark is drawn.
    std::string XLabel;
    /// Column of the trigger wedge when the trigger is on.
    std::optional<std::int32_t> TriggerX;
};

/// Marks and labels of the axis for the current view. `previous` is the last paint's view: its step, first
/// mark and caption stay where the current view gives none (e.g. a rate of 0).
TimeAxisMarks ComputeTimeAxis(const Analyzer& analyzer, const PlotView& previous);

/// Draws the axis below the bands (`base` is the bottom of the lowest band): bar, marks with labels, wedge.
void DrawTimeAxis(const TimeAxisMarks& axis, std::int32_t base, std::int32_t plotRight, TraceCanvas& canvas);

/// The axis of a paint: ComputeTimeAxis, kept in the view, then DrawTimeAxis. Needs the band geometry of the
/// paint that calls it.
void TimeAxisPaint(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas);

/// Recomputes the time and frequency between the two cursors' samples into view.Times.
void WriteTime(const AnalyzerState& state, PlotView& view);

/// Turns the cursor function on or off, removes the cursors and clears the read-outs; the caller repaints.
void timesClick(PlotView& view);

} // namespace pravex
