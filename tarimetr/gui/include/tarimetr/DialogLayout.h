#pragma once

#include <qtgui/DialogUnits.h>

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QWidget>

#include <string>
#include <vector>

namespace tarimetr {

/// The font of every window of the program: 8-point sans.
QFont DialogFont();

/// Puts a control at its place in dialog units and names it after its id ("c1001"); ids of 0
/// leave the name alone.
template <typename T>
T* Place(T* control, const qtgui::DialogUnits& units, int id, int x, int y, int width, int height)
{
    if (id != 0)
        control->setObjectName(QStringLiteral("c%1").arg(id));
    control->setGeometry(units.Rect(x, y, width, height));
    return control;
}

/// Names and titles one of the strip's small option dialogs (kept on top, in the program's font).
void BeginOptionDialog(QDialog* dialog, const QString& name, const QString& title);

/// Ends such a dialog with its "OK" (the default) and "Storno" buttons: 205 x 67 dialog units in all.
void EndOptionDialog(QDialog* dialog, const qtgui::DialogUnits& units);

/// A drop-down list: its height in a dialog template includes the list, the closed box is one line.
QComboBox* PlaceList(QComboBox* list, const qtgui::DialogUnits& units, int id, int x, int y, int width);

/// Selects an entry without a change signal; a position past the list selects nothing.
void Select(QComboBox* list, int position);

/// Fills the list with `entries` when they differ from `shown` (the entries it holds), without a
/// change signal, so that mirroring a view does not rebuild an unchanged list.
void MirrorEntries(QComboBox* list, std::vector<std::string>& shown, const std::vector<std::string>& entries);

} // namespace tarimetr
