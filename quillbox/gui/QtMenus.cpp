/*
 * Turns the core's Menu data into a QMenu and reads the chosen command back. BuildQMenu fills the
 * menu by recursing through submenus, and each command action stores its command in data();
 * CommandOf reads that value from whatever action exec returned.
 */
#include <quillbox/QtMenus.h>

#include <QAction>
#include <QMenu>

namespace quillbox {

namespace {

void AddItems(QMenu& target, const Menu& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            target.addSeparator();
            break;
        case MenuItem::Kind::Submenu: {
            QMenu* sub = target.addMenu(QtMenuText(item.text));
            sub->setEnabled(!item.greyed);
            AddItems(*sub, item.items);
            break;
        }
        case MenuItem::Kind::Command: {
            QAction* action = target.addAction(QtMenuText(item.text));
            action->setData(item.command);
            // An item is checkable only while it is checked, so unchecked commands show no check
            // box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(!item.greyed);
            break;
        }
        }
    }
}

} // namespace

QString QtMenuText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // For example, "Tom & Jerry" becomes "Tom && Jerry", which Qt shows with a single ampersand.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

std::unique_ptr<QMenu> BuildQMenu(const Menu& menu, QWidget* parent)
{
    auto built = std::make_unique<QMenu>(parent);
    AddItems(*built, menu);
    return built;
}

int CommandOf(const QAction* action)
{
    // An action without data gives the 0 that toInt() returns for an empty value.
    return action != nullptr ? action->data().toInt() : kCmdNothing;
}

QPoint HotkeyMenuPosition(const QRect& screen, const QSize& menu)
{
    // For example, a screen at (0,0) that is 1920 wide and a menu 300 wide give (1620, 0).
    return {screen.x() + screen.width() - menu.width(), screen.y()};
}

} // namespace quillbox
