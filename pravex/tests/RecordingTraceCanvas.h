/*
 * Forwards drawing calls to a canvas::RecordingCanvas and exposes that canvas's list of recorded
 * calls. Pen mode and font colour are appended to the same list here as short texts. Text is
 * measured at a fixed width per character, so layout tests get widths they can predict.
 */
#pragma once

#include <pravex/TraceCanvas.h>

#include <canvas/RecordingCanvas.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pravex::test {

/// Records the plot's drawing calls as short texts ("line 31 5", "penmode xor", "fontcolor ff0000") and
/// measures every character kCharWidth pixels wide.
class RecordingTraceCanvas : public TraceCanvas
{
public:
    static constexpr int kCharWidth = 6;

    void SetPen(canvas::Rgb color, int width) override { m_base.SetPen(color, width); }
    void SetBrush(canvas::Rgb color) override { m_base.SetBrush(color); }
    void SetFont(const std::string& family, int size) override { m_base.SetFont(family, size); }
    void MoveTo(int x, int y) override { m_base.MoveTo(x, y); }
    void LineTo(int x, int y) override { m_base.LineTo(x, y); }
    void Rectangle(int x1, int y1, int x2, int y2) override { m_base.Rectangle(x1, y1, x2, y2); }
    void TextOut(int x, int y, const std::string& text) override { m_base.TextOut(x, y, text); }

    void SetPenMode(PenMode mode) override
    {
        // The mode is kept so that GetPenMode returns the last mode set, starting from Copy.
        m_mode = mode;
        calls().push_back(mode == PenMode::Xor ? "penmode xor" : "penmode copy");
    }
    PenMode GetPenMode() const override { return m_mode; }
    void SetFontColor(canvas::Rgb color) override
    {
        char text[24];
        // The colour is written as six or more hex digits, for example 0xff0000 gives "fontcolor
        // ff0000". The 24-byte buffer holds the prefix plus eight digits.
        std::snprintf(text, sizeof text, "fontcolor %06x", color);
        calls().push_back(text);
    }
    // The width counts bytes, so "šířka" is 8 bytes and measures 48 pixels, not 30.
    int TextWidth(const std::string& text) override { return kCharWidth * static_cast<int>(text.size()); }
    // Invalidate only counts its calls and records nothing in the call list.
    void Invalidate() override { ++invalidated; }

    std::vector<std::string>& calls() { return m_base.calls; }

    /// The recorded calls that start with `prefix` (e.g. "line ", "text ").
    std::vector<std::string> Only(std::string_view prefix) const
    {
        std::vector<std::string> found;
        for (const auto& call : m_base.calls) {
            // Matches keep their recorded order, and the copies leave the call list unchanged.
            if (call.starts_with(prefix))
                found.push_back(call);
        }
        return found;
    }

    int invalidated = 0;

private:
    canvas::RecordingCanvas m_base;
    PenMode m_mode = PenMode::Copy;
};

} // namespace pravex::test
