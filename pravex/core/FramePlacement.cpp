#include <pravex/FramePlacement.h>

#include <algorithm>

namespace pravex {

namespace {

// One axis: the extent is limited first, then the start keeps it inside [areaStart, areaStart + areaExtent).
void Fit(int start, int extent, int minimum, int areaStart, int areaExtent, int& outStart, int& outExtent)
{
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

} // namespace pravex
