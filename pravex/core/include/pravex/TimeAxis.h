#pragma once

#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <optional>
#include <string>

namespace pravex {

/// The time between two marks for `inView` samples at `sampleRate` with `timeMarks` marks: one significant
/// digit below a second, whole seconds above. Nullopt when no positive step results (e.g. a rate of 0).
std::optional<double> MarkStepFor(double inView, int timeMarks, double sampleRate);

/// Text of an axis label at time t: seconds when the view spans more than one second, else milliseconds.
std::string MarkLabel(double t, bool inSeconds);

/// Draws a text horizontally centred on column x, measured with the window's regular font.
void TextOutCentred(TraceCanvas& canvas, int x, int y, const std::string& text);

/// The axis below the bands: bar, marks with labels (and the unit in view.XLabel), and the trigger wedge.
/// Needs the band geometry of the paint that calls it.
void TimeAxisPaint(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas);

/// Recomputes the time and frequency between the two cursor columns into view.Times.
void WriteTime(const AnalyzerState& state, PlotView& view);

/// Turns the cursor function on or off, clears the read-outs and asks for a paint (which removes the cursors).
void timesClick(PlotView& view, TraceCanvas& canvas);

} // namespace pravex
