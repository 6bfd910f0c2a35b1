#pragma once

#include <platform/PasteToFocusedWindow.h>

#include <QTimer>

#include <vector>

struct xcb_connection_t;

namespace qtgui {

/// Pastes into the focused window on X11 with XTest: Shift+Insert, which Qt and GTK text fields
/// and most terminal emulators take as "paste the clipboard". It waits (from the event loop,
/// so this program can serve the clipboard meanwhile) until no Shift, Ctrl, Alt or Super key is
/// held any more; a paste still waiting after kGiveUpMs is dropped rather than sent as another key.
/// Does nothing under a platform other than xcb.
class X11Paste final : public platform::PasteToFocusedWindow
{
public:
    X11Paste();

    void Paste() override;

    /// True when an X server with XTest is there.
    bool Available() const { return m_connection != nullptr; }

    static constexpr int kPollMs = 10;
    static constexpr int kGiveUpMs = 5000;

private:
    bool ModifiersHeld() const;
    void Poll();
    void SendShiftInsert();

    xcb_connection_t* m_connection = nullptr;
    std::vector<unsigned> m_modifierKeycodes;
    unsigned m_shift = 0;
    unsigned m_insert = 0;
    QTimer m_poll;
    int m_pending = 0;
    int m_waitedMs = 0;
};

} // namespace qtgui
