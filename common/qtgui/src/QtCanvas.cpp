#include <qtgui/QtCanvas.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {

QColor ToQColor(canvas::Rgb rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

namespace qtgui {

QtCanvas::QtCanvas(QPainter& painter) : m_painter(painter)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

QtCanvas::~QtCanvas()
{
    Flush();
}

void QtCanvas::SetPen(canvas::Rgb color, int width)
{
    Flush();
    QPen pen(ToQColor(color), width);
    pen.setCapStyle(Qt::SquareCap); // both ends drawn; Flush leaves out the path's end point
    m_painter.setPen(pen);
}

void QtCanvas::SetBrush(canvas::Rgb color)
{
    Flush();
    m_brush = color;
}

void QtCanvas::SetFont(const std::string& family, int size)
{
    Flush();
    m_painter.setFont(QFont(QString::fromStdString(family), size));
}

void QtCanvas::MoveTo(int x, int y)
{
    Flush();
    m_current = QPoint(x, y);
}

void QtCanvas::LineTo(int x, int y)
{
    if (m_path.isEmpty()) {
        m_path << m_current;
    }
    const QPoint to(x, y);
    const qsizetype n = m_path.size();
    // Many edges in one pixel column go up and down the same line: A B A B covers no more pixels
    // than A B, so the repeat is dropped and a dense view costs vertices per column, not per edge.
    const bool repeat = n >= 3 && m_path[n - 1].x() == x && m_path[n - 2].x() == x && m_path[n - 3].x() == x &&
                        m_path[n - 3].y() == m_path[n - 1].y() && m_path[n - 2].y() == y;
    if (repeat) {
        m_path.removeLast();
        // The dropped segments covered B; a segment starting at B covers it again, unless the path
        // ends here.
        m_coverEnd = true;
    } else if (m_path.constLast() != to) {
        m_path << to;
        m_coverEnd = false;
    }
    m_current = to;
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Flush();
    m_painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), ToQColor(m_brush));
    m_painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
}

void QtCanvas::TextOut(int x, int y, const std::string& text)
{
    Flush();
    const QString qtext = QString::fromStdString(text);
    const QFontMetrics metrics(m_painter.font());
    const QRect box(x, y, metrics.horizontalAdvance(qtext), metrics.height());
    m_painter.fillRect(box, ToQColor(m_brush));
    const QPen pen = m_painter.pen();
    m_painter.setPen(Qt::black); // the canvas font colour
    m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, qtext);
    m_painter.setPen(pen);
}

void QtCanvas::Flush()
{
    // A line leaves out its end point. Inside a path each end is the start of the next line, so
    // only the last point is left out, unless an earlier line of the path covers it (a trace that
    // goes up and down in its last column, or lines merged in LineTo). The lines here are
    // horizontal or vertical, so stepping back one pixel is exact.
    if (m_path.size() >= 2) {
        const QPoint end = m_path.constLast();
        const QPoint from = m_path[m_path.size() - 2];
        bool covered = m_coverEnd;
        for (qsizetype i = 0; !covered && i + 2 < m_path.size(); ++i) {
            const QRect span = QRect(m_path[i], m_path[i + 1]).normalized();
            covered = span.contains(end);
        }
        const QPoint step((end.x() > from.x()) - (end.x() < from.x()), (end.y() > from.y()) - (end.y() < from.y()));
        m_path.last() = end - step;
        if (m_path.constLast() == from) {
            m_path.removeLast();
        }
        if (m_path.size() >= 2) {
            m_painter.drawPolyline(m_path);
        } else {
            m_painter.fillRect(QRect(from, QSize(1, 1)), m_painter.pen().color());
        }
        if (covered) {
            m_painter.fillRect(QRect(end, QSize(1, 1)), m_painter.pen().color());
        }
    }
    m_path.clear();
    m_coverEnd = false;
}

} // namespace qtgui
