#pragma once

#include <tarimetr/TrayIcon.h>

#include <qtgui/TrayIcon.h>

namespace tarimetr {

/// The icon's host on the shared tray icon: adding shows it (or waits for a tray), deleting hides it.
class QtTrayIconHost final : public TrayIconHost
{
public:
    explicit QtTrayIconHost(qtgui::TrayIcon& icon) : m_icon(icon) {}

    void AddIcon(const std::string& toolTip) override;
    void ModifyIcon(const std::string& toolTip) override;
    void DeleteIcon() override;

private:
    qtgui::TrayIcon& m_icon;
};

} // namespace tarimetr
