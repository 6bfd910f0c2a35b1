#pragma once

#include <pravex/TraceCanvas.h>

#include <qtgui/QtCanvas.h>

#include <QFont>
#include <QRect>
#include <QRegion>

#include <functional>

class QPainter;

namespace pravex {

/// The plot's canvas on a QPainter (normally one open on the plot's image): the shared pixel rules of
/// qtgui::QtCanvas, plus the XOR pen mode, the font colour and the text measure of the window's font.
class QtTraceCanvas final : public TraceCanvas
{
public:
    /// `plotFont` writes the texts, `windowFont` measures them; `invalidate` asks for a paint later.
    QtTraceCanvas(QPainter& painter, const QFont& plotFont, const QFont& windowFont,
                  std::function<void()> invalidate = {});

    void SetPen(canvas::Rgb color, int width) override;
    void SetBrush(canvas::Rgb color) override;
    void SetFont(const std::string& family, int size) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;

    void SetPenMode(PenMode mode) override;
    PenMode GetPenMode() const override { return m_mode; }
    void SetFontColor(canvas::Rgb color) override;
    int TextWidth(const std::string& text) override;
    void Invalidate() override;

    /// Draws what is still collected; the painter is then up to date.
    void Flush() { m_base.Flush(); }
    /// The pixels that XOR lines may have touched since the canvas was made (for a partial update): each
    /// line's own rectangle, so that moving a cursor updates two one-pixel columns, not the span between.
    const QRegion& LineBounds() const { return m_lineBounds; }

private:
    /// A horizontal or vertical XOR line written straight into the image (the end pixel left out); false
    /// when the line or the device needs the painter.
    bool XorIntoImage(int x, int y);

    QPainter& m_painter;
    qtgui::QtCanvas m_base;
    QFont m_windowFont;
    std::function<void()> m_invalidate;
    PenMode m_mode = PenMode::Copy;
    canvas::Rgb m_brush = canvas::ColorWhite;
    canvas::Rgb m_pen = canvas::ColorBlack;
    QPoint m_current;
    canvas::Rgb m_fontColor = canvas::ColorBlack;
    QRegion m_lineBounds;
};

} // namespace pravex
