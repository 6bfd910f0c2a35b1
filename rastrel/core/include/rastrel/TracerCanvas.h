#pragma once

#include <cstdint>
#include <string>

namespace rastrel {

/// 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb ColorBlack = 0x000000;
inline constexpr Rgb ColorWhite = 0xFFFFFF;
inline constexpr Rgb ColorLime = 0x00FF00;
inline constexpr Rgb ColorRed = 0xFF0000;

/// The drawing operations the tracer needs from a window surface. The window implements it with
/// a painter; tests record the calls.
class TracerCanvas
{
public:
    virtual ~TracerCanvas() = default;
    virtual void SetPen(Rgb color, int width) = 0;
    virtual void SetBrush(Rgb color) = 0;
    virtual void SetFont(const std::string& family, int size) = 0;
    virtual void MoveTo(int x, int y) = 0;
    /// Line from the current point; the end point becomes the current point.
    virtual void LineTo(int x, int y) = 0;
    /// Filled with the brush and outlined with the pen; right and bottom edges excluded.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    /// Text with its top-left corner at (x, y), on the brush colour.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
};

} // namespace rastrel
