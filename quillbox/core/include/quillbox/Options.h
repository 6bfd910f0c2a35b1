#pragma once

#include <quillbox/ClipFolder.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

inline constexpr const char* kOptionsFileName = "Quillbox.ini";

/// One modifier choice of the hotkeys and the slot keys (1 to 5).
struct ModifierChoice
{
    const char* name;
    unsigned modifiers;
};

/// ModifierChoices[choice - 1].
extern const std::array<ModifierChoice, 5> ModifierChoices;

/// The choice used when the keys are switched on before any choice was made: Ctrl+Shift.
inline constexpr int kDefaultChoice = 5;

/// "Ctrl+Alt" for choice 4; empty for a choice outside 1 to 5.
std::string ChoiceName(int choice);
/// The choice's modifier bits; those of kDefaultChoice for a choice outside 1 to 5.
unsigned ChoiceModifiers(int choice);

/// The settings kept in Quillbox.ini. The values with no file are the members' defaults.
struct Options
{
    bool hotkeysOn = false;
    std::uint32_t newClipsMask = 0;
    int activeHotkey = 0;
    bool slotkeysOn = false;
    int activeSlotkey = 0;
    int currentSlot = 0;

    // Lines after the seven, each "Key=value" and read by its key; older copies read the seven
    // lines by position and never look further. Each is written only when it holds something, so
    // a file without them stays as it always was.
    /// "Pins=0:1,4;3:2": bit k - 1 of a slot's mask for its pinned clip k.
    std::array<std::uint16_t, 10> pins{};
    /// "Ignore Windows=keepassxc,Gimp": window classes whose copies are never captured.
    std::vector<std::string> ignoredClasses{};
    /// "Primary on Paste=True": a hotkey paste sets the PRIMARY selection too.
    bool primaryOnPaste = false;

    bool operator==(const Options&) const = default;
};

/// The options from the file's bytes, or the no-file defaults for nothing. Lines are read by
/// position and end at CR, CR LF or LF; a choice outside 1 to 5 becomes 5, a slot outside 0 to 9 becomes 0.
Options ParseOptions(std::optional<std::string_view> file);
/// The seven lines, each ended by a lone CR, and the later keys that hold something.
std::string FormatOptions(const Options& options);

Options ReadOptions(ClipFolder& folder);
bool WriteOptions(ClipFolder& folder, const Options& options);

} // namespace quillbox
