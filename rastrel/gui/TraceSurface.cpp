/*
 * Passes each paint and mouse-release event to the matching callback when one is set; otherwise
 * the event is ignored.
 */
#include <rastrel/TraceSurface.h>

#include <QMouseEvent>
#include <QPaintEvent>

TraceSurface::TraceSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TraceSurface::paintEvent(QPaintEvent* event)
{
    if (onPaint) {
        onPaint(event);
    }
}

void TraceSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseRelease) {
        onMouseRelease(event);
    }
}
