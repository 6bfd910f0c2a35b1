#pragma once

#include <rastrel/TracerCanvas.h>

#include <QPoint>
#include <QPolygon>

class QPainter;

/// The tracer's drawing operations on a QPainter. Consecutive LineTo calls are collected into one
/// polyline and drawn in a single call when the pen changes or a new path starts.
class QtTracerCanvas final : public rastrel::TracerCanvas
{
public:
    explicit QtTracerCanvas(QPainter& painter);
    ~QtTracerCanvas() override;

    void SetPen(rastrel::Rgb color, int width) override;
    void SetBrush(rastrel::Rgb color) override;
    void SetFont(const std::string& family, int size) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;

private:
    void Flush();

    QPainter& m_painter;
    rastrel::Rgb m_brush = rastrel::ColorWhite;
    QPoint m_current;
    QPolygon m_path;
    bool m_coverEnd = false; ///< the path's last point was reached only by merged segments
};
