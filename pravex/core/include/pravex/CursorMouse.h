#pragma once

#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <cstdint>

namespace pravex {

enum class MouseButton { Left, Right, Other };

/// A button went down over the traces at column x: the left button places cursor 1, the right one
/// cursor 2; with the other button still held both cursors jump to x. Ignored while the read-outs are
/// switched off or outside columns 31..PlotRight.
void PaintBox1MouseDown(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, MouseButton button,
                        std::int32_t x);
/// The pointer moved to column x: the held cursors follow it while dragging.
void PaintBox1MouseMove(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x);
/// Releasing either button ends all dragging until the next press.
void PaintBox1MouseUp(PlotView& view, MouseButton button);

} // namespace pravex
