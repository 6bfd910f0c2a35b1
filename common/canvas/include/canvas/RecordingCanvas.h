/*
 * Implements Canvas by appending one space-separated text per drawing call to the public calls
 * vector, in call order. A test can then compare a plot's drawing against expected strings without
 * any window or painter.
 */
#pragma once

#include <canvas/Canvas.h>

#include <cstdio>
#include <string>
#include <vector>

namespace canvas {

/// Records every drawing call as a short text, e.g. "pen 00ff00 1", "move 61 55", "line 211 55".
class RecordingCanvas : public Canvas
{
public:
    void SetPen(Rgb color, int width) override { calls.push_back("pen " + Hex(color) + " " + std::to_string(width)); }
    void SetBrush(Rgb color) override { calls.push_back("brush " + Hex(color)); }
    void SetFont(const std::string& family, int size) override
    {
        calls.push_back("font " + family + " " + std::to_string(size));
    }
    void MoveTo(int x, int y) override { calls.push_back(Point("move", x, y)); }
    void LineTo(int x, int y) override { calls.push_back(Point("line", x, y)); }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        // Both corners are written in call order, so Rectangle(0, 0, 10, 5) records "rect 0 0 10
        // 5".
        calls.push_back(Point("rect", x1, y1) + " " + std::to_string(x2) + " " + std::to_string(y2));
    }
    void TextOut(int x, int y, const std::string& text) override { calls.push_back(Point("text", x, y) + " " + text); }

    // The class itself never clears this vector, so it holds every call made since construction.
    std::vector<std::string> calls;

private:
    static std::string Hex(Rgb color)
    {
        char text[8];
        // Lowercase hex zero-padded to six digits, so ColorLime gives "00ff00" and ColorRed gives
        // "ff0000".
        std::snprintf(text, sizeof text, "%06x", color);
        return text;
    }
    static std::string Point(const char* what, int x, int y)
    {
        return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
    }
};

} // namespace canvas
