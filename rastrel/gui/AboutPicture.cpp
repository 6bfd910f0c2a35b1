/*
 * Draws two pixmaps with QPainter, each built from green square waves that SquareWave makes as
 * polylines. The first is a 589 by 201 picture with a dark gradient, a centred title and subtitle,
 * and two red vertical lines across four waves. The second is the 32 by 32 program icon.
 */
#include <rastrel/AboutPicture.h>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace {

// A square wave of the given half period across [x0, x1] between two levels.
QPolygon SquareWave(int x0, int x1, int yLow, int yHigh, int halfPeriod, int phase)
{
    QPolygon wave;
    // An odd phase starts the wave at yHigh, so the waves in AboutPicture alternate their starting
    // level.
    bool high = phase % 2 != 0;
    int x = x0;
    wave << QPoint(x, high ? yHigh : yLow);
    // Each pass adds a horizontal run of at most halfPeriod and then a vertical step at the same
    // x. The last run is clamped to x1 and gets no step. Example: x0 12, x1 30, halfPeriod 6,
    // phase 0 gives (12,low) (18,low) (18,high) (24,high) (24,low) (30,low).
    while (x < x1) {
        x = std::min(x1, x + halfPeriod);
        wave << QPoint(x, high ? yHigh : yLow);
        if (x < x1) {
            high = !high;
            wave << QPoint(x, high ? yHigh : yLow);
        }
    }
    return wave;
}

} // namespace

QPixmap AboutPicture()
{
    QPixmap picture(589, 201);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 201);
    sky.setColorAt(0, QColor(0x10, 0x18, 0x30));
    sky.setColorAt(1, QColor(0x00, 0x00, 0x00));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setPen(QPen(QColor(0x00, 0xFF, 0x00), 2));
    const int halfPeriods[] = {6, 11, 17, 29};
    for (int i = 0; i < 4; ++i) {
        // Bases 120, 139, 158, 177; yLow lies 12 pixels below yHigh.
        const int base = 120 + i * 19;
        p.drawPolyline(SquareWave(12, 577, base + 12, base, halfPeriods[i], i));
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 8, 589, 70), Qt::AlignCenter, QStringLiteral("Rastrel"));
    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(16);
    p.setFont(subtitle);
    p.drawText(QRect(0, 76, 589, 24), Qt::AlignCenter, QStringLiteral("port tracer: eight channels, 32767 samples"));
    p.setPen(QPen(QColor(0xFF, 0x00, 0x00), 1));
    p.drawLine(150, 112, 150, 196);
    p.drawLine(420, 112, 420, 196);
    return picture;
}

QPixmap ProgramIcon()
{
    QPixmap icon(32, 32);
    icon.fill(Qt::black);
    QPainter p(&icon);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawRect(0, 0, 31, 31);
    p.setPen(QPen(QColor(0x00, 0xFF, 0x00), 2));
    p.drawPolyline(SquareWave(3, 29, 13, 5, 5, 0));
    p.drawPolyline(SquareWave(3, 29, 26, 18, 3, 1));
    return icon;
}
