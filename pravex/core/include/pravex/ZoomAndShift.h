#pragma once

#include <pravex/unit4all.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pravex {

/// Enabled states of the view buttons; as at program start.
struct ZoomButtons
{
    bool Plus = true;     // PlusBt
    bool Minus = false;   // MinusBt
    bool Left = true;     // LeftBt
    bool Right = true;    // RightBt
    bool ZoomSel = false; // ZoomSelBt
    bool operator==(const ZoomButtons&) const = default;
};

/// The view that the six buttons change: its bounds (logical samples, inclusive, possibly outside
/// the capture), the zoom number and the buttons. ZoomText is set when an operation wrote panel 0.
struct ZoomView
{
    std::int32_t ViewFirst = 1;
    std::int32_t ViewLast = kDefaultBufferSize;
    double Zoom = 1.0;
    ZoomButtons Buttons;
    std::optional<std::string> ZoomText;
};

/// The two measuring cursors' samples and whether they are placed.
struct CursorPair
{
    std::int32_t Cursor1Sample = 0;
    std::int32_t Cursor2Sample = 0;
    bool Cursor1Shown = false;
    bool Cursor2Shown = false;
};

/// The view of the state with the given buttons (no zoom text).
ZoomView ViewOf(const AnalyzerState& state, const ZoomButtons& buttons);
/// Writes the view's bounds and zoom back into the state.
void ApplyView(AnalyzerState& state, const ZoomView& view);

/// "Zoom = " and the zoom with at most two decimals.
std::string ZoomText(double zoom);

/// Halves the view about its middle and doubles the zoom; a view under 50 samples wide is refused.
ZoomView ZoomIn(const ZoomView& view);
/// Doubles the view about its middle and halves the zoom, down to a zoom of 1.
ZoomView ZoomOut(const ZoomView& view);
/// Moves the view by ShiftStep of its length, at most to half a view before sample 1.
ZoomView ShiftLeft(const ZoomView& view, double shiftStep);
/// Moves the view by ShiftStep of its length, at most to half a view past the last sample.
ZoomView ShiftRight(const ZoomView& view, double shiftStep, std::int32_t bufferSize);
/// The whole capture at zoom 1.
ZoomView ResetView(const ZoomView& view, std::int32_t bufferSize);
/// The view between the two cursors' samples; a selection under 50 samples changes nothing. The zoom is
/// the whole capture over it.
ZoomView ZoomToCursors(const ZoomView& view, const CursorPair& cursors, std::int32_t bufferSize);
/// ZoomSelBt: ZoomToCursors when both cursors are shown; MinusBt is enabled in any case.
ZoomView ZoomSelBtClick(const ZoomView& view, const CursorPair& cursors, std::int32_t bufferSize);

// Navigation beyond the six buttons. Each keeps the buttons' rules: Plus off under 50 samples, Minus
// off at zoom 1, Left/Right off when the view rests half a view past an end.

/// Zoom in (or out) by 2 keeping `anchor` (a fractional logical sample, the one under the mouse) on its
/// column. Zooming out to 1 gives the whole capture.
ZoomView ZoomAbout(const ZoomView& view, double anchor, bool in, std::int32_t bufferSize);
/// Moves the view by `samples` (negative: to the left), at most to half a view past either end.
ZoomView PanBy(const ZoomView& view, std::int64_t samples, std::int32_t bufferSize);
/// The view between two samples in either order; under 50 samples apart nothing changes. The zoom is the
/// whole capture over it.
ZoomView ZoomToRange(const ZoomView& view, std::int64_t from, std::int64_t to, std::int32_t bufferSize);
/// The same width, ending at the last sample.
ZoomView ShowEnd(const ZoomView& view, std::int32_t bufferSize);
/// The same width, centred on a sample (kept within half a view past either end).
ZoomView CentreOn(const ZoomView& view, std::int64_t sample, std::int32_t bufferSize);

} // namespace pravex
