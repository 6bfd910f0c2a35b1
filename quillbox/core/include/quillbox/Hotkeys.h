#pragma once

#include <quillbox/HotkeyPort.h>

#include <compare>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillbox {

inline constexpr int kBackspaceId = 8;
/// The search picker's key, with the hotkey modifier.
inline constexpr int kSpaceId = 32;
inline constexpr int kFirstSlotKeyId = 48;

/// One key combination: modifier bits and the key's identifier.
struct KeyCombo
{
    unsigned modifiers = 0;
    int id = 0;
    auto operator<=>(const KeyCombo&) const = default;
};

/// "F1" to "F12", "Backspace", "Space", "0" to "9".
std::string KeyName(int id);
/// "Ctrl+Shift+F1".
std::string ComboText(KeyCombo combo);

/// The F-key hotkeys (F1 to F12, Backspace and Space) and the slot keys (0 to 9), each with its modifier
/// choice. A combination that another program already owns is left out; the flags still say on,
/// and the combination is remembered so that the menus can mark it and the user hears of it once.
class Hotkeys
{
public:
    explicit Hotkeys(HotkeyPort& port);

    bool hotkeysOn = false;
    bool slotkeysOn = false;
    int activeHotkey = 0;
    int activeSlotkey = 0;

    void RegisterHotkeys(int choice);
    void UnregisterHotkeys();
    void RegisterSlotKeys(int choice);
    void UnregisterSlotKeys();

    /// The identifiers of the hotkeys (`slotKeys` false) or slot keys whose combination with
    /// `choice` could not be had when last tried.
    std::vector<int> UnavailableKeys(int choice, bool slotKeys) const;
    /// A message naming the combinations that could not be had and have not been named before;
    /// nothing when there are none.
    std::optional<std::string> TakeUnavailableNotice();

private:
    void Register(int id, unsigned modifiers);

    HotkeyPort& m_port;
    std::set<KeyCombo> m_unavailable;
    std::set<KeyCombo> m_told;
};

} // namespace quillbox
