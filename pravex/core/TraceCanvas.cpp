#include <pravex/TraceCanvas.h>

#include <array>

namespace pravex {

namespace {

// RGB of the system colours 0x80000000.. in the order of their identifiers (clScrollBar .. clInfoBk).
constexpr std::array<canvas::Rgb, 25> kSystemColors = {
    0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080,
    0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1,
};

} // namespace

canvas::Rgb ToRgb(TColor color)
{
    if ((color & 0xFF000000u) == 0x80000000u) {
        const std::uint32_t index = color & 0x00FFFFFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : canvas::ColorBlack;
    }
    return ((color & 0x0000FFu) << 16) | (color & 0x00FF00u) | ((color & 0xFF0000u) >> 16);
}

} // namespace pravex
