/*
 * Derives two base units from a font: half the average letter width, rounded, and the line height.
 */
#include <qtgui/DialogUnits.h>

#include <QFontMetrics>

namespace qtgui {

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters over 26 give twice the average letter width: a 312-pixel alphabet gives 312 /
    // 26 = 12, then (12 + 1) / 2 = 6.
    m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
}

} // namespace qtgui
