#pragma once

#include <string>

namespace quillbox {

/// The few things the slot store asks of the desktop besides the clipboard.
class DesktopPort
{
public:
    virtual ~DesktopPort() = default;

    /// The system's default beep.
    virtual void Beep() = 0;
    /// Sends "paste" to the window that has the keyboard focus.
    virtual void PasteIntoFocusedWindow() = 0;
    /// Sets the tray icon's tip (at most 63 characters).
    virtual void RefreshTrayTip(const std::string& tip) = 0;
    /// Tells the user something that went wrong (a tray message).
    virtual void TellUser(const std::string& message) = 0;
};

} // namespace quillbox
