#include <pravex/QtTraceCanvas.h>
#include <pravex/TracePlot.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace pravex {

namespace {

MouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}

} // namespace

TracePlot::TracePlot(Analyzer& analyzer, PlotView& view, QWidget* parent)
    : QWidget(parent), m_analyzer(analyzer), m_view(view)
{
    setObjectName(QStringLiteral("PaintBox1"));
    // The image covers the whole widget, so nothing needs erasing before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button give the read-out of the pulse under the mouse.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QFont TracePlot::PlotFont() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

void TracePlot::Invalidate()
{
    m_dirty = true;
    update();
}

bool TracePlot::EnsurePainted()
{
    if (!m_dirty)
        return false;
    Render();
    return true;
}

void TracePlot::Render()
{
    m_dirty = false;
    if (m_image.size() != size())
        m_image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&m_image);
        QtTraceCanvas canvas(painter, PlotFont(), font(), [this] { Invalidate(); });
        PaintBox1Paint(m_analyzer, m_view, canvas, height());
    }
    // The paint may have asked for another one (it does not); what it drew is current.
    m_dirty = false;
    update();
    if (onPainted)
        onPainted();
}

void TracePlot::DrawOver(const std::function<void(TraceCanvas&)>& draw, bool paintFirst)
{
    if (paintFirst)
        EnsurePainted();
    if (m_image.isNull())
        m_image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QRegion touched;
    {
        QPainter painter(&m_image);
        QtTraceCanvas canvas(painter, PlotFont(), font(), [this] { Invalidate(); });
        draw(canvas);
        canvas.Flush();
        touched = canvas.LineBounds();
    }
    if (!touched.isEmpty())
        update(touched);
}

void TracePlot::paintEvent(QPaintEvent* event)
{
    EnsurePainted();
    QPainter painter(this);
    // Piece by piece: a cursor move asks for two one-pixel columns, not the span between them. The raster
    // engine hands a copy of more than about 96 rows to its worker threads, whose wake-ups cost a one-pixel
    // column many times its copying (a drag step took 3 % of a full paint); pieces of kRows stay here.
    constexpr int kRows = 64;
    for (const QRect& r : event->region()) {
        for (int top = r.top(); top <= r.bottom(); top += kRows) {
            const QRect piece(r.left(), top, r.width(), std::min(kRows, r.bottom() + 1 - top));
            painter.drawImage(piece, m_image, piece);
        }
    }
    // Over the picture, never into it: the XOR cursors there stay as they are.
    if (const QRect range = SelectionRect(); !range.isEmpty()) {
        painter.fillRect(range, QColor(0, 120, 215, 60));
        painter.setPen(QColor(0, 120, 215));
        painter.drawLine(range.topLeft(), range.bottomLeft());
        painter.drawLine(range.topRight(), range.bottomRight());
    }
}

QRect TracePlot::SelectionRect() const
{
    if (!m_selection)
        return {};
    const auto [from, to] = *m_selection;
    return QRect(QPoint(std::min(from, to), 0), QPoint(std::max(from, to), height() - 1));
}

void TracePlot::SetSelection(std::optional<std::pair<int, int>> columns)
{
    const QRect before = SelectionRect();
    m_selection = columns;
    update(before.united(SelectionRect()));
}

void TracePlot::resizeEvent(QResizeEvent* /*event*/)
{
    m_dirty = true;
}

bool TracePlot::event(QEvent* event)
{
    // Gestures see every button and modifier before the cursor handlers do.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (onGesture && onGesture(*static_cast<QMouseEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

std::optional<int> TracePlot::SnappedSample(const QMouseEvent* event) const
{
    if ((event->modifiers() & Qt::ShiftModifier) && onSnap)
        return onSnap(qRound(event->position().x()), qRound(event->position().y()));
    return std::nullopt;
}

void TracePlot::mousePressEvent(QMouseEvent* event)
{
    EnsurePainted();
    if (onMouseDown)
        onMouseDown(ButtonOf(event->button()), qRound(event->position().x()), SnappedSample(event));
}

void TracePlot::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton && onHover)
        onHover(qRound(event->position().x()), qRound(event->position().y()));
    if (onMouseMove)
        onMouseMove(qRound(event->position().x()), SnappedSample(event));
}

void TracePlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseUp)
        onMouseUp(ButtonOf(event->button()));
}

void TracePlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick();
}

void TracePlot::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (onLeave)
        onLeave();
}

void TracePlot::wheelEvent(QWheelEvent* event)
{
    m_wheelAngle += event->angleDelta().y();
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    if (notches != 0 && onWheel)
        onWheel(notches, qRound(event->position().x()), event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

} // namespace pravex
