#include <tarimetr/DialogLayout.h>

namespace tarimetr {

QFont DialogFont()
{
    return QFont(QStringLiteral("Sans Serif"), 8);
}

QComboBox* PlaceList(QComboBox* list, const qtgui::DialogUnits& units, int id, int x, int y, int width)
{
    Place(list, units, id, x, y, width, 12);
    list->setMaxVisibleItems(16);
    return list;
}

} // namespace tarimetr
