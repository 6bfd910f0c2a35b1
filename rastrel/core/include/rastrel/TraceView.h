#pragma once

#include <canvas/Canvas.h>
#include <rastrel/TraceGeometry.h>
#include <rastrel/TracerState.h>

#include <cstdint>

namespace rastrel {

/// The view on the buffer: the scroll bar's position, page step and line step, the two marks, and
/// what the incremental redraw drew last (so that it can erase exactly that).
struct TraceView
{
    std::int32_t position = 0;   ///< first sample shown
    std::int32_t pageStep = 100; ///< samples shown
    std::int32_t lineStep = 1;   ///< scroll step of the arrows
    std::int32_t drawnStart = 0;
    std::int32_t drawnLength = 100;
    std::int32_t mark1 = -1; ///< -1 while unset
    std::int32_t mark2 = -1;
    std::int32_t drawnMark1 = -1;
    std::int32_t drawnMark2 = -1;
};

/// Scroll bar range: 0 to this.
inline constexpr std::int32_t ScrollMax = 32767;

/// Eight polylines, one vertex pair per level change, so the cost follows the edges in view and
/// not its length. A view reaching past the last sample stops at sample 32766.
void DrawTraces(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry, canvas::Rgb color,
                std::int32_t start, std::int32_t length);

/// Vertical lines for the marks strictly inside the view.
void DrawMarks(canvas::Canvas& canvas, const TraceGeometry& geometry, canvas::Rgb color, std::int32_t start,
               std::int32_t length, std::int32_t mark1, std::int32_t mark2);

/// Incremental redraw: overdraw what was drawn last in the background colour, then draw the new
/// view, without clearing the area.
void ShowView(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry, TraceView& view,
              canvas::Rgb foreground, canvas::Rgb background, std::int32_t start, std::int32_t length);

/// Full repaint of the trace area: frame, separator, lane lines with channel numbers, traces and
/// marks. Leaves the "drawn" fields alone.
void PaintTraceArea(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry,
                    const TraceView& view, canvas::Rgb foreground, canvas::Rgb background);

/// "+": halves the page step down to a floor above 10, and the line step down to 1.
void ZoomIn(TraceView& view);

/// "-": doubles page and line step while the page step is below 16383.
void ZoomOut(TraceView& view);

/// A scroll to `position`; false when it reached the end of the range (the position is then
/// pinned to 32767 and nothing is to be drawn).
bool ScrollTo(TraceView& view, std::int32_t position);

enum class MouseButton { Left, Right, Other };

enum class MouseResult {
    Ignored,     ///< window too narrow to map x to a sample: nothing happens
    RedrawOnly,  ///< left of the separator: no mark changes, the view is redrawn
    MarksChanged ///< mark labels are to be refreshed, then the view redrawn
};

/// A mouse release at x over the window surface: left sets mark1, right sets mark2.
MouseResult MouseUp(TraceView& view, const TraceGeometry& geometry, MouseButton button, int x);

} // namespace rastrel
