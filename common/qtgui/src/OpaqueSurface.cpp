/*
 * Widget that hands its paint and mouse-release events to optional callbacks, doing nothing when
 * none is set; it is marked as painting every pixel, so Qt clears no background first.
 */
#include <qtgui/OpaqueSurface.h>

#include <QMouseEvent>
#include <QPaintEvent>

namespace qtgui {

OpaqueSurface::OpaqueSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void OpaqueSurface::paintEvent(QPaintEvent* event)
{
    if (onPaint) {
        onPaint(event);
    }
}

void OpaqueSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseRelease) {
        onMouseRelease(event);
    }
}

} // namespace qtgui
