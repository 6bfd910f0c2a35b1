#pragma once

#include <tarimetr/TrayToolTip.h>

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
    bool ShowMessage(const std::string& title, const std::string& text) override;

private:
    qtgui::TrayIcon& m_icon;
};

} // namespace tarimetr
