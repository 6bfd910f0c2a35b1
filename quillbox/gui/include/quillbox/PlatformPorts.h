#pragma once

#include <quillbox/ClipboardPort.h>
#include <quillbox/DesktopPort.h>
#include <quillbox/HotkeyPort.h>

#include <platform/Clipboard.h>
#include <platform/GlobalHotkeys.h>
#include <platform/PasteToFocusedWindow.h>

#include <functional>
#include <optional>
#include <string>

namespace quillbox {

/// The core's clipboard over the shared desktop clipboard.
class ClipboardOnPlatform final : public ClipboardPort
{
public:
    /// `changed` is called for every notice while joined, `offer` with each answer to RequestOffer.
    ClipboardOnPlatform(platform::Clipboard& clipboard, std::function<void()> changed,
                        std::function<void(const ClipboardOffer&)> offer);

    void RequestOffer() override;
    bool SetText(std::string_view text) override;
    void Join() override;
    void Leave() override;
    std::string OwnerClass() override { return ownerClass ? ownerClass() : std::string(); }
    bool SetPrimary(std::string_view text) override { return setPrimary && setPrimary(std::string(text)); }

    /// The clipboard owner's window class, where the system tells it.
    std::function<std::string()> ownerClass;
    /// Sets the PRIMARY selection, where there is one.
    std::function<bool(const std::string&)> setPrimary;

private:
    platform::Clipboard& m_clipboard;
    std::function<void()> m_changed;
    std::function<void(const ClipboardOffer&)> m_offer;
};

/// The core's hotkey identifiers (virtual-key codes) on the shared global hotkeys.
class HotkeysOnPlatform final : public HotkeyPort
{
public:
    explicit HotkeysOnPlatform(platform::GlobalHotkeys& hotkeys) : m_hotkeys(hotkeys) {}

    /// The key of an identifier: F1 to F12 for 112 to 123, Backspace for 8, the digits for 48 to 57.
    static std::optional<platform::HotkeyKey> KeyOf(int id);

    bool Register(int id, unsigned modifiers) override;
    void Unregister(int id) override;

private:
    platform::GlobalHotkeys& m_hotkeys;
};

/// Beep, paste and tray tip, each handed on; where no keys can be sent the user is asked to paste.
class DesktopOnPlatform final : public DesktopPort
{
public:
    static constexpr const char* kPressCtrlV = "The clip is on the clipboard: press Ctrl+V to paste it.";

    DesktopOnPlatform(platform::PasteToFocusedWindow& paste, std::function<void()> beep,
                      std::function<void(const std::string&)> tip, std::function<void(const std::string&)> tell)
        : m_paste(paste), m_beep(std::move(beep)), m_tip(std::move(tip)), m_tell(std::move(tell))
    {}

    void Beep() override { m_beep(); }
    void PasteIntoFocusedWindow() override
    {
        if (m_paste.CanPaste())
            m_paste.Paste();
        else
            m_tell(kPressCtrlV);
    }
    void RefreshTrayTip(const std::string& tip) override { m_tip(tip); }
    void TellUser(const std::string& message) override { m_tell(message); }

private:
    platform::PasteToFocusedWindow& m_paste;
    std::function<void()> m_beep;
    std::function<void(const std::string&)> m_tip;
    std::function<void(const std::string&)> m_tell;
};

} // namespace quillbox
