#include <tarimetr/DialogLayout.h>

#include <QSignalBlocker>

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

void Select(QComboBox* list, int position)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(position < list->count() ? position : -1);
}

void MirrorEntries(QComboBox* list, std::vector<std::string>& shown, const std::vector<std::string>& entries)
{
    if (entries == shown)
        return;
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& e : entries)
        list->addItem(QString::fromStdString(e));
    shown = entries;
}

} // namespace tarimetr
