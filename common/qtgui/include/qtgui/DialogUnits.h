#pragma once

#include <QFont>
#include <QRect>

namespace qtgui {

/// Dialog template units to pixels, as the old dialog manager laid out its templates: a
/// horizontal unit is a quarter of the font's average character width, a vertical unit an
/// eighth of its height, each rounded to the nearest pixel.
class DialogUnits
{
public:
    /// Base units of the font: half of (the width of "A".."Z" "a".."z" / 26 + 1), and the height.
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int X(int units) const { return (units * m_baseX + 2) / 4; }
    int Y(int units) const { return (units * m_baseY + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }

private:
    int m_baseX = 0;
    int m_baseY = 0;
};

} // namespace qtgui
