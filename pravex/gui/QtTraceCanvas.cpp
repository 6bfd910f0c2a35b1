/*
 * Adapts the plot code's drawing calls to a QPainter. Most calls pass through to m_base, while
 * this object keeps the pen, brush, font colour and current point it needs itself. In XOR pen
 * mode, axis-parallel lines on a 32-bit image are flipped pixel by pixel here; other lines go
 * through m_base under the painter's XOR composition. Text is drawn directly on the painter over a
 * box filled with the brush colour, while TextWidth measures with the window font rather than the
 * plot font.
 */
#include <pravex/QtTraceCanvas.h>

#include <QFontMetrics>
#include <QPainter>

namespace pravex {

QtTraceCanvas::QtTraceCanvas(QPainter& painter, const QFont& plotFont, const QFont& windowFont,
                             std::function<void()> invalidate)
    : m_painter(painter), m_base(painter), m_windowFont(windowFont), m_invalidate(std::move(invalidate))
{
    m_painter.setFont(plotFont);
}

void QtTraceCanvas::SetPen(canvas::Rgb color, int width)
{
    m_pen = color;
    m_base.SetPen(color, width);
}

void QtTraceCanvas::SetBrush(canvas::Rgb color)
{
    m_brush = color;
    m_base.SetBrush(color);
}

void QtTraceCanvas::SetFont(const std::string& family, int size)
{
    m_base.SetFont(family, size);
}

void QtTraceCanvas::MoveTo(int x, int y)
{
    m_current = QPoint(x, y);
    m_base.MoveTo(x, y);
}

void QtTraceCanvas::LineTo(int x, int y)
{
    if (m_mode != PenMode::Xor) {
        m_current = QPoint(x, y);
        m_base.LineTo(x, y);
        return;
    }
    // m_lineBounds grows by the box of every XOR line, whether the line is drawn here or by the
    // painter.
    m_lineBounds += QRect(m_current, QPoint(x, y)).normalized();
    if (XorIntoImage(x, y)) {
        m_current = QPoint(x, y);
        // The pixels are already flipped, so m_base only moves its point; drawing the line again
        // would flip them back.
        m_base.MoveTo(x, y);
        return;
    }
    m_current = QPoint(x, y);
    m_base.LineTo(x, y);
}

bool QtTraceCanvas::XorIntoImage(int x, int y)
{
    // The raster engine hands long thin fills to worker threads; a cursor line is a few hundred pixels,
    // cheaper to flip here than to wake them.
    auto* image = dynamic_cast<QImage*>(m_painter.device());
    // Direct writes need 32-bit pixels and untransformed coordinates, and the walk below handles
    // only horizontal or vertical lines. Anything else returns false and is drawn by the painter
    // instead.
    if (image == nullptr || image->depth() != 32 || (x != m_current.x() && y != m_current.y()) ||
        m_painter.transform().type() != QTransform::TxNone)
        return false;
    // dx and dy are each -1, 0 or 1, the sign of the step toward the end point.
    const int dx = (x > m_current.x()) - (x < m_current.x());
    const int dy = (y > m_current.y()) - (y < m_current.y());
    // Only the colour bits are flipped; the alpha byte is left unchanged.
    const QRgb flip = m_pen & 0xFFFFFFu;
    // The image's rows are fetched once (each scanLine() call checks for a shared copy), and the line is
    // clipped to the image before the loop.
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QRect inside = image->rect();
    // The end point itself is not flipped: a line from (5, 3) to (9, 3) flips x = 5 through 8.
    for (QPoint p = m_current; p != QPoint(x, y); p += QPoint(dx, dy)) {
        if (inside.contains(p))
            reinterpret_cast<QRgb*>(bits + p.y() * stride)[p.x()] ^= flip;
    }
    return true;
}

void QtTraceCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    m_base.Rectangle(x1, y1, x2, y2);
}

void QtTraceCanvas::TextOut(int x, int y, const std::string& text)
{
    // m_base is flushed before the painter is used directly, so m_base's earlier drawing lands
    // first.
    m_base.Flush();
    const QString qtext = QString::fromStdString(text);
    const QFontMetrics metrics(m_painter.font());
    const QRect box(x, y, metrics.horizontalAdvance(qtext), metrics.height());
    m_painter.fillRect(box, QColor::fromRgb(static_cast<QRgb>(m_brush)));
    const QPen pen = m_painter.pen();
    m_painter.setPen(QColor::fromRgb(static_cast<QRgb>(m_fontColor)));
    m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, qtext);
    // The painter's pen is restored so that later lines keep their colour.
    m_painter.setPen(pen);
}

void QtTraceCanvas::SetPenMode(PenMode mode)
{
    // Flushing first means anything m_base still holds is drawn in the old mode.
    m_base.Flush();
    m_mode = mode;
    m_painter.setCompositionMode(mode == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                      : QPainter::CompositionMode_SourceOver);
}

void QtTraceCanvas::SetFontColor(canvas::Rgb color)
{
    m_fontColor = color;
}

int QtTraceCanvas::TextWidth(const std::string& text)
{
    return QFontMetrics(m_windowFont).horizontalAdvance(QString::fromStdString(text));
}

void QtTraceCanvas::Invalidate()
{
    if (m_invalidate)
        m_invalidate();
}

} // namespace pravex
