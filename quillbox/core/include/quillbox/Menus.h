#pragma once

#include <quillbox/Hotkeys.h>
#include <quillbox/SlotStore.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

/// One entry of a pop-up menu. Texts are valid UTF-8 and shown as they are (a window that gives
/// "&" a meaning must escape it).
struct MenuItem
{
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    std::string text;
    int command = 0;
    bool checked = false;
    bool greyed = false;
    std::vector<MenuItem> items; ///< the sub-menu's entries
};

using Menu = std::vector<MenuItem>;

/// Menu commands besides the clip identifiers.
enum Command : int {
    kCmdNothing = 0,
    kCmdAbout = 65,
    kCmdToggleNewClips = 67,
    kCmdClose = 69,
    kCmdSearch = 71,
    kCmdToggleHotkeys = 75,
    kCmdRemoveAll = 82,
    kCmdToggleSlotkeys = 83,
    kCmdIgnoreLastCopier = 85,
    kCmdPauseCapture = 86,
    kCmdResumeCapture = 87,
    kCmdTogglePrimary = 88,
    kCmdFirstHotkeyChoice = 201,
    kCmdFirstSlotkeyChoice = 301,
    kCmdFirstSaveSlot = 500,
    kCmdFirstOpenSlot = 1000,
    kCmdRemoveClipBase = 1000, ///< + the clip's identifier
};

inline constexpr std::size_t kMenuTextMax = 45;

/// A clip's text as one menu line, cut to `maxChars` characters: damaged UTF-8 shown as U+FFFD,
/// line breaks as "↵" and tabs as "→", never cut inside a character.
std::string MenuText(std::string_view text, std::size_t maxChars = kMenuTextMax);

/// A clip's bytes as one menu line (CP1250 clips read as such), cut like MenuText.
std::string ClipLine(std::string_view bytes, std::size_t maxChars = kMenuTextMax);

/// "Slot 3".
std::string SlotName(int slot);

/// The left-click menu: the slot's name, "Remove ..." and the clips; nothing when no clip is held.
std::optional<Menu> TrayClipMenu(const SlotStore& store, const Hotkeys& keys);
/// The right-click menu.
Menu MainMenu(const SlotStore& store, const Hotkeys& keys);
/// The menu of the Backspace hotkey: "Dismiss menu" and "F1 - ..." per clip; nothing when no clip is held.
std::optional<Menu> HotkeyClipMenu(const SlotStore& store);

} // namespace quillbox
