#pragma once

namespace platform {

/// Sends "paste the clipboard" to the window that has the keyboard focus, whichever program owns
/// it. The keys go out only once the user has let go of every modifier, since a paste typed while
/// a hotkey's Ctrl or Shift is still held would arrive as another key. So Paste() returns at once
/// and the paste follows later, from the program's event loop.
///
/// The X11 implementation is qtgui::X11Paste (XTest); a Windows one would use SendInput.
class PasteToFocusedWindow
{
public:
    virtual ~PasteToFocusedWindow() = default;

    virtual void Paste() = 0;

    /// False where no keys can be sent for the user (a Wayland compositor without a virtual
    /// keyboard): the text is then only on the clipboard and the user pastes it.
    virtual bool CanPaste() { return true; }
};

/// Counts the pastes asked for.
class RecordingPaste final : public PasteToFocusedWindow
{
public:
    int pastes = 0;
    bool canPaste = true;

    void Paste() override { ++pastes; }
    bool CanPaste() override { return canPaste; }
};

} // namespace platform
