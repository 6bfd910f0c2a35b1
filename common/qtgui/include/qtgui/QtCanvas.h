#pragma once

#include <canvas/Canvas.h>

#include <QPoint>
#include <QPolygon>

class QPainter;

namespace qtgui {

/// The canvas operations on a QPainter. Consecutive LineTo calls are collected into one
/// polyline and drawn in a single call when the pen changes or a new path starts.
class QtCanvas final : public canvas::Canvas
{
public:
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;

    void SetPen(canvas::Rgb color, int width) override;
    void SetBrush(canvas::Rgb color) override;
    void SetFont(const std::string& family, int size) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    /// Draws the lines collected so far (before the painter's state is changed from outside).
    void Flush();

private:
    QPainter& m_painter;
    canvas::Rgb m_brush = canvas::ColorWhite;
    QPoint m_current;
    QPolygon m_path;
    bool m_coverEnd = false; ///< the path's last point was reached only by merged segments
};

} // namespace qtgui
