/*
 * Holds the shared pieces of the small option dialogs: one font, combo-box placement, selection
 * and refilling without signals, and the OK/Storno row. BeginOptionDialog goes before a dialog's
 * controls. EndOptionDialog goes after them, because it adds the buttons and fixes the dialog's
 * size.
 */
#include <tarimetr/DialogLayout.h>

#include <QPushButton>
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

// The blocker keeps a programmatic selection from emitting currentIndexChanged. A position at or
// past the count clears the selection (-1).
void Select(QComboBox* list, int position)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(position < list->count() ? position : -1);
}

// Refills only when the entries differ from `shown`, the caller's copy of what the list holds, so
// an unchanged list keeps its items and selection.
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

void BeginOptionDialog(QDialog* dialog, const QString& name, const QString& title)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->setFont(DialogFont());
}

void EndOptionDialog(QDialog* dialog, const qtgui::DialogUnits& units)
{
    auto* ok = Place(new QPushButton(QStringLiteral("OK"), dialog), units, 1, 50, 46, 50, 14);
    ok->setDefault(true);
    auto* cancel = Place(new QPushButton(QStringLiteral("Storno"), dialog), units, 2, 104, 46, 50, 14);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setFixedSize(units.X(205), units.Y(67));
}

} // namespace tarimetr
