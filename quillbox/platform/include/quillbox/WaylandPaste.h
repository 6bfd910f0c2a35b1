#pragma once

#include <platform/PasteToFocusedWindow.h>

#include <QObject>

#include <cstdint>

struct wl_proxy;

namespace quillbox {

class WaylandSession;

/// "Paste the clipboard" on Wayland: Shift+Insert typed by a virtual keyboard of quillbox's own, where
/// the compositor offers the virtual-keyboard protocol. Its keys carry their own modifiers, so a
/// hotkey's Ctrl or Shift still held on the real keyboard does not change them; they go out a moment
/// later, from the event loop, once the compositor has taken the new selection. Where there is no
/// virtual keyboard CanPaste() is false and pasting is the user's.
class WaylandPaste final : public QObject, public platform::PasteToFocusedWindow
{
public:
    explicit WaylandPaste(WaylandSession& session);
    ~WaylandPaste() override;

    /// The compositor offers a virtual keyboard (made at the first paste).
    bool Available() const;
    bool CanPaste() override;
    void Paste() override;

private:
    bool MakeKeyboard();
    void TypeShiftInsert();

    WaylandSession& m_session;
    wl_proxy* m_keyboard = nullptr;
    std::uint32_t m_shiftMask = 0;
    bool m_failed = false;
};

} // namespace quillbox
