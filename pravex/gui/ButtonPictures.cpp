/*
 * Draws the button pictures with QPainter onto transparent pixmaps and combines them into icons.
 * PictureIcon calls Draw twice. The first call draws the picture in colour for the Normal mode,
 * and the second draws it greyed for Disabled, so each icon carries both looks. Draw picks the
 * shape from the ButtonPicture value. The three magnifier pictures share Magnifier, which draws
 * the lens and handle and then a mark in the colour it is given.
 */
#include <pravex/ButtonPictures.h>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pravex {

namespace {

// Plus and minus both get the horizontal bar, and only plus gets the vertical bar. With both flags
// false the lens is left bare, so the caller can draw its own mark.
void Magnifier(QPainter& p, const QColor& mark, bool plus, bool minus)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(2, 2, 11, 11));
    p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(17, 17));
    p.setPen(QPen(mark, 2));
    if (plus || minus)
        p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (plus)
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
}

QPixmap Draw(ButtonPicture picture, QSize size, bool enabled)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = enabled ? QColor(0, 0, 128) : QColor(150, 150, 150);
    switch (picture) {
    case ButtonPicture::Go: {
        // A square wave and a start arrow.
        p.setPen(QPen(enabled ? QColor(0, 0, 255) : QColor(150, 150, 150), 2));
        QPainterPath wave;
        wave.moveTo(2, 26);
        // x takes the values 2, 10, 18 and 26, giving four periods of 8 pixels. Each period is a
        // low run of 4 and a high run of 4, so the wave ends at x = 34, just under the arrow that
        // starts at 32.
        for (int x = 2; x < 30; x += 8) {
            wave.lineTo(x + 4, 26);
            wave.lineTo(x + 4, 14);
            wave.lineTo(x + 8, 14);
            wave.lineTo(x + 8, 26);
        }
        p.drawPath(wave);
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? QColor(0, 160, 0) : QColor(170, 170, 170));
        p.drawPolygon(QPolygonF({QPointF(32, 8), QPointF(46, 20), QPointF(32, 32)}));
        break;
    }
    case ButtonPicture::Left:
    case ButtonPicture::Right: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPolygonF arrow({QPointF(3, 9), QPointF(10, 2), QPointF(10, 6), QPointF(17, 6), QPointF(17, 12),
                         QPointF(10, 12), QPointF(10, 16)});
        // Mirroring about x = 10 turns the left arrow into the right one: the tip at (3, 9) moves
        // to (17, 9), and the tail at 17 moves to 3.
        if (picture == ButtonPicture::Right) {
            for (QPointF& pt : arrow)
                pt.setX(20 - pt.x());
        }
        p.drawPolygon(arrow);
        break;
    }
    case ButtonPicture::Plus:
        Magnifier(p, enabled ? QColor(0, 128, 0) : QColor(150, 150, 150), true, false);
        break;
    case ButtonPicture::Minus:
        Magnifier(p, enabled ? QColor(192, 0, 0) : QColor(150, 150, 150), false, true);
        break;
    case ButtonPicture::ZoomSel:
        Magnifier(p, ink, false, false);
        p.setPen(QPen(enabled ? QColor(255, 0, 0) : QColor(150, 150, 150), 1));
        // The half-pixel x puts each 1-pixel antialiased line exactly on one pixel column instead
        // of smearing it over two.
        p.drawLine(QPointF(4.5, 4), QPointF(4.5, 11));
        p.drawLine(QPointF(10.5, 4), QPointF(10.5, 11));
        break;
    }
    return pixmap;
}

} // namespace

QIcon PictureIcon(ButtonPicture picture)
{
    // Only the Go picture uses the wider 48x40 grid that its wave and arrow are laid out on; every
    // other picture fits 20x18.
    const QSize size = picture == ButtonPicture::Go ? QSize(48, 40) : QSize(20, 18);
    QIcon icon;
    icon.addPixmap(Draw(picture, size, true), QIcon::Normal);
    icon.addPixmap(Draw(picture, size, false), QIcon::Disabled);
    return icon;
}

} // namespace pravex
