#pragma once

#include <quillbox/Menus.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace quillbox {

/// A menu text as Qt shows it: "&" doubled, since Qt takes a single one as a mnemonic mark.
QString QtMenuText(const std::string& text);

/// The pop-up menu of the core's menu data; each command item carries its command in data().
std::unique_ptr<QMenu> BuildQMenu(const Menu& menu, QWidget* parent = nullptr);

/// The command of a chosen action: 0 (nothing) for none.
int CommandOf(const QAction* action);

/// Where the hotkey clip menu goes: its top-right corner at the screen's top-right corner.
QPoint HotkeyMenuPosition(const QRect& screen, const QSize& menu);

} // namespace quillbox
