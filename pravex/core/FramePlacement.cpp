/*
 * Keeps window rectangles inside an available screen area. ClampFrame limits a saved frame on each
 * axis separately. PlaceBeside tries the right of a window, then its left, then the area's right
 * edge. An empty area leaves a frame as it was, or places the new window to the right without
 * limits.
 */
#include <pravex/FramePlacement.h>

#include <algorithm>

namespace pravex {

namespace {

// One axis: the extent is limited first, then the start keeps it inside [areaStart, areaStart + areaExtent).
void Fit(int start, int extent, int minimum, int areaStart, int areaExtent, int& outStart, int& outExtent)
{
    // The minimum beats the area, so a frame can still be wider than a narrow area; last then
    // falls below areaStart and the start is pinned there. Example: extent 900, minimum 300, area
    // 0..800 gives extent 800 and start 0.
    outExtent = std::max(std::min(extent, areaExtent), minimum);
    const long long last = static_cast<long long>(areaStart) + areaExtent - outExtent;
    outStart = static_cast<int>(std::max<long long>(std::min<long long>(start, last), areaStart));
}

} // namespace

Rect ClampFrame(const Rect& frame, const Rect& available)
{
    if (available.Width <= 0 || available.Height <= 0)
        return frame;
    Rect r;
    Fit(frame.Left, frame.Width, kMinFormWidth, available.Left, available.Width, r.Left, r.Width);
    Fit(frame.Top, frame.Height, kMinFormHeight, available.Top, available.Height, r.Top, r.Height);
    return r;
}

Rect PlaceBeside(const Rect& window, int width, int height, const Rect& available, int gap)
{
    if (available.Width <= 0 || available.Height <= 0)
        return {window.Left + window.Width + gap, window.Top, width, height};
    Rect r;
    r.Width = std::clamp(width, 1, available.Width);
    r.Height = std::clamp(height, 1, available.Height);
    // In 64 bits: the window's numbers come from the window system and may lie anywhere.
    const long long areaLeft = available.Left;
    const long long areaRight = areaLeft + available.Width;
    const long long right = static_cast<long long>(window.Left) + window.Width + gap;
    const long long left = static_cast<long long>(window.Left) - gap - r.Width;
    // The right side is preferred; if neither side fits, the window sits flush with the area's
    // right edge and may cover the other window.
    if (right >= areaLeft && right + r.Width <= areaRight)
        r.Left = static_cast<int>(right);
    else if (left >= areaLeft && left + r.Width <= areaRight)
        r.Left = static_cast<int>(left);
    else
        r.Left = static_cast<int>(areaRight - r.Width);
    int ignored = 0;
    // Only the vertical start is wanted; the height was already clamped above, so Fit's extent is
    // discarded.
    Fit(window.Top, r.Height, 1, available.Top, available.Height, r.Top, ignored);
    return r;
}

} // namespace pravex
