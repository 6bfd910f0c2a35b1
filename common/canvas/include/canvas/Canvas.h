#pragma once

#include <cstdint>
#include <string>

namespace canvas {

/// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb ColorBlack = 0x000000;
inline constexpr Rgb ColorWhite = 0xFFFFFF;
inline constexpr Rgb ColorLime = 0x00FF00;
inline constexpr Rgb ColorRed = 0xFF0000;

/// The drawing operations a program's plot needs from a window surface, in the pixel rules of
/// the old toolkits: 1-pixel lines without antialiasing, a line leaves out its end pixel, a
/// rectangle covers x1..x2-1 and y1..y2-1. The window implements it with a painter
/// (qtgui::QtCanvas); tests record the calls (canvas::RecordingCanvas).
class Canvas
{
public:
    virtual ~Canvas() = default;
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

} // namespace canvas
