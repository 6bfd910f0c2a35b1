/*
 * Works out which span of samples the analyzer shows, its zoom factor and which zoom and shift
 * buttons are enabled. Each operation takes a ZoomView, clears its zoom text through Start and
 * returns a new view. Only SetZoom writes fresh text, so a returned view carries text only when
 * its zoom was set. ViewOf copies the window out of AnalyzerState and ApplyView writes it back, so
 * a caller runs ViewOf, then an operation, then ApplyView. Arithmetic runs in 64 bits, and Narrow
 * brings each result into the int32 range.
 */
#include <pravex/ZoomAndShift.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pravex {

namespace {

// Narrowest view that may be zoomed into, and narrowest cursor selection.
constexpr std::int64_t kMinSpan = 50;

// Clamps instead of wrapping: a view end pushed past the int32 maximum stops at that maximum and
// does not turn negative.
std::int32_t Narrow(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

/// The view as it enters an operation: no zoom text written yet.
ZoomView Start(const ZoomView& view)
{
    ZoomView next = view;
    next.ZoomText.reset();
    return next;
}

// Keeps Zoom and ZoomText in step, so the text is present only when an operation sets the zoom.
void SetZoom(ZoomView& view, double zoom)
{
    view.Zoom = zoom;
    view.ZoomText = ZoomText(zoom);
}

struct ShiftAmounts
{
    std::int64_t N; // samples in view
    std::int64_t S; // the shift, at least 1
    std::int64_t H; // half a view: how far past an end the view may go
};

// Example: a view of 1..1000 with step 0.1 gives N = 1000, S = 100 and H = 500. A tiny step still
// yields S = 1, so a shift always moves the view.
ShiftAmounts Amounts(const ZoomView& view, double shiftStep)
{
    const std::int64_t n = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst + 1;
    const std::int64_t s = std::max<std::int64_t>(RoundHalfEven(shiftStep * static_cast<double>(n)), 1);
    return {n, s, RoundHalfEven(static_cast<double>(n) * 0.5)};
}

} // namespace

ZoomView ViewOf(const AnalyzerState& state, const ZoomButtons& buttons)
{
    ZoomView view;
    view.ViewFirst = state.ViewFirst;
    view.ViewLast = state.ViewLast;
    view.Zoom = state.Zoom;
    view.Buttons = buttons;
    return view;
}

void ApplyView(AnalyzerState& state, const ZoomView& view)
{
    state.ViewFirst = view.ViewFirst;
    state.ViewLast = view.ViewLast;
    state.Zoom = view.Zoom;
}

std::string ZoomText(double zoom)
{
    return "Zoom = " + FormatReal(zoom, 2);
}

ZoomView ZoomIn(const ZoomView& view)
{
    ZoomView next = Start(view);
    const std::int64_t d = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst;
    // d is the span less one. Below kMinSpan the view is left as it is and only Plus is disabled.
    if (d < kMinSpan) {
        next.Buttons.Plus = false;
        return next;
    }
    next.Buttons.Plus = true;
    next.Buttons.Minus = true;
    SetZoom(next, view.Zoom * 2.0);
    // q is a quarter of d, taken off both ends: 1..1001 has d = 1000 and q = 250, which gives
    // 251..751, half as wide around the same middle.
    const std::int64_t q = RoundHalfEven(static_cast<double>(d) * 0.5 * 0.5);
    next.ViewFirst = Narrow(view.ViewFirst + q);
    next.ViewLast = Narrow(view.ViewLast - q);
    // Checks the new span as well, so Plus is disabled as soon as the next zoom in would be
    // refused.
    if (static_cast<std::int64_t>(next.ViewLast) - next.ViewFirst < kMinSpan)
        next.Buttons.Plus = false;
    return next;
}

ZoomView ZoomOut(const ZoomView& view)
{
    ZoomView next = Start(view);
    // Zoom 1 is the whole capture, so no wider view is produced.
    if (view.Zoom <= 1.0) {
        next.Buttons.Minus = false;
        return next;
    }
    next.Buttons.Minus = true;
    next.Buttons.Plus = true;
    SetZoom(next, view.Zoom * 0.5);
    const std::int64_t d = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst;
    // q is half of d, added on both sides: 251..751 has q = 250, which gives 1..1001 and undoes
    // ZoomIn.
    const std::int64_t q = RoundHalfEven(static_cast<double>(d) * 0.5);
    // Not clipped to the capture: the part of the view past an end stays empty.
    next.ViewFirst = Narrow(view.ViewFirst - q);
    next.ViewLast = Narrow(view.ViewLast + q);
    if (next.Zoom <= 1.0)
        next.Buttons.Minus = false;
    return next;
}

ZoomView ShiftLeft(const ZoomView& view, double shiftStep)
{
    ZoomView next = Start(view);
    const ShiftAmounts a = Amounts(view, shiftStep);
    // With N = 1000, S = 100 and H = 500, a view starting at -450 would reach -550, so it stops at
    // -500..499 and Left is disabled. Right is enabled in every case, because a view that has
    // moved left has room on its right.
    if (view.ViewFirst - a.S <= -a.H) {
        // Same length, sample 1 about in the middle of the screen.
        next.ViewFirst = Narrow(-a.H);
        next.ViewLast = Narrow(-a.H + a.N - 1);
        next.Buttons.Left = false;
    } else {
        next.ViewFirst = Narrow(view.ViewFirst - a.S);
        next.ViewLast = Narrow(view.ViewLast - a.S);
    }
    next.Buttons.Right = true;
    return next;
}

ZoomView ShiftRight(const ZoomView& view, double shiftStep, std::int32_t bufferSize)
{
    ZoomView next = Start(view);
    const ShiftAmounts a = Amounts(view, shiftStep);
    // With bufferSize 100000 and H = 500, the last sample stops at 100500 and the view keeps its
    // length N.
    if (view.ViewLast + a.S >= bufferSize + a.H) {
        // Same length, the last sample about in the middle of the screen.
        const std::int64_t last = bufferSize + a.H;
        next.ViewLast = Narrow(last);
        next.ViewFirst = Narrow(last - a.N + 1);
        next.Buttons.Right = false;
    } else {
        next.ViewFirst = Narrow(view.ViewFirst + a.S);
        next.ViewLast = Narrow(view.ViewLast + a.S);
    }
    next.Buttons.Left = true;
    return next;
}

ZoomView ResetView(const ZoomView& view, std::int32_t bufferSize)
{
    ZoomView next = Start(view);
    // Samples are 1-based: the whole capture is 1..bufferSize.
    next.ViewFirst = 1;
    next.ViewLast = bufferSize;
    SetZoom(next, 1.0);
    next.Buttons.Left = true;
    next.Buttons.Right = true;
    next.Buttons.Plus = true;
    next.Buttons.Minus = false;
    return next;
}

ZoomView ZoomToCursors(const ZoomView& view, const CursorPair& cursors, std::int32_t bufferSize)
{
    return ZoomToRange(view, cursors.Cursor1Sample, cursors.Cursor2Sample, bufferSize);
}

ZoomView ZoomSelBtClick(const ZoomView& view, const CursorPair& cursors, std::int32_t bufferSize)
{
    // Without both cursors shown, the view is returned unchanged. Minus is enabled in either case.
    ZoomView next =
        cursors.Cursor1Shown && cursors.Cursor2Shown ? ZoomToCursors(view, cursors, bufferSize) : Start(view);
    next.Buttons.Minus = true;
    return next;
}

namespace {

/// Places a view of the same length at `first`, held to half a view past either end, and sets Left and
/// Right by whether it rests against a limit.
ZoomView PlaceAt(ZoomView next, std::int64_t first, std::int32_t bufferSize)
{
    const std::int64_t n = static_cast<std::int64_t>(next.ViewLast) - next.ViewFirst + 1;
    const std::int64_t h = RoundHalfEven(static_cast<double>(n) * 0.5);
    const std::int64_t lowest = -h;
    // Taking the maximum with lowest keeps lowest ≤ highest, which std::clamp requires. For n =
    // 1000 and bufferSize 100000, the first sample lies in -500..99501.
    const std::int64_t highest = std::max<std::int64_t>(bufferSize + h - n + 1, lowest);
    const std::int64_t placed = std::clamp(first, lowest, highest);
    next.ViewFirst = Narrow(placed);
    next.ViewLast = Narrow(placed + n - 1);
    next.Buttons.Left = placed > lowest;
    next.Buttons.Right = placed < highest;
    return next;
}

} // namespace

ZoomView ZoomAbout(const ZoomView& view, double anchor, bool in, std::int32_t bufferSize)
{
    ZoomView next = Start(view);
    // Halving or doubling both distances keeps the anchor at the same place on screen: 1..1001
    // zoomed in about 201 becomes 101..601.
    const double left = anchor - view.ViewFirst;
    const double right = view.ViewLast - anchor;
    if (in) {
        if (static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst < kMinSpan) {
            next.Buttons.Plus = false;
            return next;
        }
        SetZoom(next, view.Zoom * 2.0);
        next.ViewFirst = Narrow(RoundHalfEven(anchor - left * 0.5));
        next.ViewLast = Narrow(RoundHalfEven(anchor + right * 0.5));
        next.Buttons.Minus = true;
        next.Buttons.Plus = static_cast<std::int64_t>(next.ViewLast) - next.ViewFirst >= kMinSpan;
        return next;
    }
    if (view.Zoom <= 1.0) {
        next.Buttons.Minus = false;
        return next;
    }
    // A zoom out that would reach 1 becomes a full reset, so the view is not left off-centre at
    // zoom 1.
    if (view.Zoom * 0.5 <= 1.0)
        return ResetView(view, bufferSize);
    SetZoom(next, view.Zoom * 0.5);
    next.ViewFirst = Narrow(RoundHalfEven(anchor - left * 2.0));
    next.ViewLast = Narrow(RoundHalfEven(anchor + right * 2.0));
    next.Buttons.Plus = true;
    next.Buttons.Minus = true;
    // PlaceAt holds the widened view within half a view of the ends and sets Left and Right.
    return PlaceAt(next, next.ViewFirst, bufferSize);
}

ZoomView PanBy(const ZoomView& view, std::int64_t samples, std::int32_t bufferSize)
{
    return PlaceAt(Start(view), static_cast<std::int64_t>(view.ViewFirst) + samples, bufferSize);
}

ZoomView ZoomToRange(const ZoomView& view, std::int64_t from, std::int64_t to, std::int32_t bufferSize)
{
    ZoomView next = Start(view);
    const std::int64_t first = std::min(from, to);
    const std::int64_t last = std::max(from, to);
    // A selection narrower than kMinSpan returns the view unchanged.
    if (last - first < kMinSpan)
        return next;
    next.ViewFirst = Narrow(first);
    next.ViewLast = Narrow(last);
    // The whole capture over the selection, not a power of two.
    SetZoom(next, (static_cast<double>(bufferSize) - 1.0) / static_cast<double>(last - first));
    next.Buttons.Plus = true;
    next.Buttons.Minus = true;
    return next;
}

ZoomView ShowEnd(const ZoomView& view, std::int32_t bufferSize)
{
    const std::int64_t n = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst + 1;
    // Asks for the last sample at bufferSize; PlaceAt then sets Right by whether that start is its
    // upper limit.
    return PlaceAt(Start(view), static_cast<std::int64_t>(bufferSize) - n + 1, bufferSize);
}

ZoomView CentreOn(const ZoomView& view, std::int64_t sample, std::int32_t bufferSize)
{
    const std::int64_t n = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst + 1;
    // n / 2 is integer division: with n = 1000, centring on sample 5000 starts the view at 4500.
    return PlaceAt(Start(view), sample - n / 2, bufferSize);
}

} // namespace pravex
