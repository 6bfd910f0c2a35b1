/*
 * Forwards the tray host calls to a shared qtgui::TrayIcon and converts the strings to QString.
 * Adding sets the program icon and tooltip before showing it, modifying changes only the tooltip,
 * and deleting hides the icon.
 */
#include <tarimetr/QtTrayIconHost.h>

#include <tarimetr/MainDialog.h>

#include <QIcon>

namespace tarimetr {

void QtTrayIconHost::AddIcon(const std::string& toolTip)
{
    m_icon.SetIcon(TarimetrIcon());
    m_icon.SetToolTip(QString::fromStdString(toolTip));
    m_icon.Show();
}

void QtTrayIconHost::ModifyIcon(const std::string& toolTip)
{
    m_icon.SetToolTip(QString::fromStdString(toolTip));
}

void QtTrayIconHost::DeleteIcon()
{
    m_icon.Hide();
}

bool QtTrayIconHost::ShowMessage(const std::string& title, const std::string& text)
{
    // Returns whatever the tray icon's ShowMessage reports.
    return m_icon.ShowMessage(QString::fromStdString(title), QString::fromStdString(text));
}

} // namespace tarimetr
