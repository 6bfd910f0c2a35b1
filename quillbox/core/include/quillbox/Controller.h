#pragma once

#include <quillbox/ClipboardPort.h>
#include <quillbox/ClipFolder.h>
#include <quillbox/CommandLink.h>
#include <quillbox/DesktopPort.h>
#include <quillbox/HotkeyPort.h>
#include <quillbox/Hotkeys.h>
#include <quillbox/Menus.h>
#include <quillbox/Options.h>
#include <quillbox/SearchPicker.h>
#include <quillbox/SlotStore.h>

namespace quillbox {

/// What the window must do after a command or a hotkey beyond what the core did.
enum class WindowAction {
    None,
    ShowAbout,           ///< the about box (kAboutTitle, kAboutText, information icon)
    Close,               ///< close the window, which runs Shutdown
    ShowHotkeyClipMenu,  ///< HotkeyClipMenu() at the screen's top-right corner
    ShowSearchPicker,    ///< the search picker at the mouse, after OpenPicker()
    ShowClipMenuAtMouse, ///< HotkeyClipMenu() at the mouse (the --menu command)
    PauseCapture,        ///< store.PauseCapture() with the time kPauseMinutes from now, and
                         ///< kCmdResumeCapture once they have passed
};

/// What the running copy does for a command of another copy: the answer to send back, and what the
/// window still has to do once it has been sent.
struct CommandAnswer
{
    std::string reply; ///< "ok", or "error " and why
    WindowAction action = WindowAction::None;
};

/// Everything the hidden tray window decides: start-up, shut-down, commands and hotkeys. The window
/// shows the menus this builds and passes the chosen command back.
class Controller
{
public:
    static constexpr const char* kWindowTitle = "Quillbox";
    static constexpr const char* kAlreadyRunning = "Quillbox is already running.";
    static constexpr const char* kAboutTitle = "Quillbox 1.3";
    static constexpr int kPauseMinutes = 5;
    static constexpr const char* kAboutText = "Quillbox 1.3\n\n"
                                              "Ten slots of twelve clipboard texts, in the tray.";

    Controller(ClipboardPort& clipboard, DesktopPort& desktop, HotkeyPort& hotkeys, ClipFolder& folder);

    SlotStore store;
    Hotkeys keys;
    SearchPicker picker;

    /// Window creation: the options, the keys they switch on, the store.
    void Start();
    /// Window destruction: the store is saved and closed, the options written, the keys released.
    void Shutdown();

    WindowAction OnCommand(int command);
    WindowAction OnHotkey(int id);
    /// A command of another copy (quillbox --clip 3): what its key does.
    CommandAnswer OnInstanceCommand(const InstanceCommand& command);

    /// The clips a menu shows, noted before it is shown: a capture while it is open moves them.
    std::vector<std::uint64_t> ShownClips() const;
    /// A command chosen in a menu shown with `shown`: a clip command acts on the clip that was
    /// shown, wherever it is now, and on nothing when it is gone.
    WindowAction OnMenuChoice(int command, const std::vector<std::uint64_t>& shown);

    /// Enter in the search picker: pastes the chosen clip as its F-key would.
    void PickerChosen();
    /// Pastes the clip a picker's row showed, found by its text wherever it is now; nothing when it
    /// is gone.
    void PickerChosen(const PickerRow& row);

    /// Delete in the picker: removes the clip the chosen row shows, wherever it is now.
    void PickerDelete();
    /// Ctrl+P in the picker: pins the chosen row's clip, or unpins it.
    void PickerTogglePin();
    /// Ctrl+E in the picker: the chosen row and its clip's text (UTF-8) to edit; nothing when the
    /// clip has gone.
    std::optional<std::pair<PickerRow, std::string>> PickerEditText();
    /// The edited text saved as the clip `row` showed; false when that clip has gone meanwhile.
    bool PickerSaveEdit(const PickerRow& row, const std::string& text);

    /// The options as they stand now.
    Options CurrentOptions() const;

    std::optional<Menu> TrayClipMenu() const { return quillbox::TrayClipMenu(store, keys); }
    Menu MainMenu() const { return quillbox::MainMenu(store, keys); }
    std::optional<Menu> HotkeyClipMenu() const { return quillbox::HotkeyClipMenu(store); }

private:
    /// Where the clip a picker's row showed is now in its slot (1 to 12), or 0 when it has gone.
    int FindRowClip(const PickerRow& row);
    void ChooseHotkey(int choice);
    void ChooseSlotkey(int choice);

    ClipFolder& m_folder;
};

} // namespace quillbox
