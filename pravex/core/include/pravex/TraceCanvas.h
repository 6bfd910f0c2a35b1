#pragma once

#include <pravex/unit4all.h>

#include <canvas/Canvas.h>

#include <string>

namespace pravex {

enum class PenMode {
    Copy,
    /// Each pixel becomes its old value XOR the pen colour; drawing the same line twice restores it.
    Xor,
};

/// The canvas of the analyzer's plot: the shared drawing operations plus what the plot needs on top.
/// The window implements it over its paint box (bold 8-point sans-serif font); tests record the calls.
class TraceCanvas : public canvas::Canvas
{
public:
    virtual void SetPenMode(PenMode mode) = 0;
    virtual PenMode GetPenMode() const = 0;
    /// Colour of the text written by TextOut.
    virtual void SetFontColor(canvas::Rgb color) = 0;
    /// Width in pixels of a text in the main window's regular font (the axis centres its labels by it).
    virtual int TextWidth(const std::string& text) = 0;
    /// Asks for one paint later; several requests before it give one paint.
    virtual void Invalidate() = 0;
};

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBtnFace = 0x8000000F;

/// A pravex colour (0x00BBGGRR, or 0x80000000 + index for a system colour) as 0xRRGGBB. System colours
/// take the classic desktop scheme's values; an unknown index gives black.
canvas::Rgb ToRgb(TColor color);

} // namespace pravex
