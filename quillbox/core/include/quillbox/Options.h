#pragma once

#include <quillbox/ClipFolder.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

    bool operator==(const Options&) const = default;
};

/// The options from the file's bytes, or the no-file defaults for nothing. Lines are read by
/// position and end at CR, CR LF or LF; a choice outside 1 to 5 becomes 5, a slot outside 0 to 9 becomes 0.
Options ParseOptions(std::optional<std::string_view> file);
/// The seven lines, each ended by a lone CR.
std::string FormatOptions(const Options& options);

Options ReadOptions(ClipFolder& folder);
bool WriteOptions(ClipFolder& folder, const Options& options);

} // namespace quillbox
