#pragma once

#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <cstdint>
#include <optional>

namespace pravex {

enum class MouseButton { Left, Right, Other };

/// A button went down over the traces at column x: the left button places cursor 1, the right one
/// cursor 2; with the other button still held both cursors jump to x. Ignored while the read-outs are
/// switched off or outside columns 31..PlotRight. A `sample` given (an edge snapped to) is where the cursors
/// go instead of the sample under x: a column may cover many samples, the cursor holds the exact one.
void PaintBox1MouseDown(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, MouseButton button,
                        std::int32_t x, std::optional<std::int32_t> sample = std::nullopt);
/// The pointer moved to column x: the held cursors follow it (or go to `sample`) while dragging.
void PaintBox1MouseMove(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x,
                        std::optional<std::int32_t> sample = std::nullopt);
/// Releasing either button ends all dragging until the next press.
void PaintBox1MouseUp(PlotView& view, MouseButton button);

/// The capture was replaced by one of `samples` samples: placed cursors it holds stay where they are (a
/// capture of the same length measures at the same place); when a placed cursor lies beyond its end, both
/// go and the read-outs say "unknown" again, as they would for a measurement outside the capture.
void FitCursorsToCapture(PlotView& view, std::int64_t samples);

} // namespace pravex
