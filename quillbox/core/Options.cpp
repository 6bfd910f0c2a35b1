#include <quillbox/HotkeyPort.h>
#include <quillbox/Options.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillbox {

const std::array<ModifierChoice, 5> ModifierChoices{{
    {"Ctrl", kModCtrl},
    {"Shift", kModShift},
    {"Alt", kModAlt},
    {"Ctrl+Alt", kModCtrl | kModAlt},
    {"Ctrl+Shift", kModCtrl | kModShift},
}};

namespace {

constexpr int kLineCount = 7;

bool ValidChoice(int choice)
{
    return choice >= 1 && choice <= static_cast<int>(ModifierChoices.size());
}

std::array<std::string_view, kLineCount> SplitLines(std::string_view file)
{
    std::array<std::string_view, kLineCount> lines{};
    std::size_t at = 0;
    for (auto& line : lines) {
        if (at >= file.size())
            break;
        const std::size_t end = file.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            line = file.substr(at);
            at = file.size();
            break;
        }
        line = file.substr(at, end - at);
        at = end + 1;
        if (file[end] == '\r' && at < file.size() && file[at] == '\n')
            ++at;
    }
    return lines;
}

/// The decimal number after the first "=" (the whole line without one), or nothing.
std::optional<std::int64_t> NumberOf(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos)
        line.remove_prefix(equals + 1);
    if (!line.empty() && line.front() == '+')
        line.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (line.empty() || error != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return value;
}

int IntOr(std::string_view line, int fallback)
{
    const auto value = NumberOf(line);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<int>(*value);
}

} // namespace

std::string ChoiceName(int choice)
{
    return ValidChoice(choice) ? ModifierChoices[static_cast<std::size_t>(choice - 1)].name : "";
}

unsigned ChoiceModifiers(int choice)
{
    return ModifierChoices[static_cast<std::size_t>((ValidChoice(choice) ? choice : kDefaultChoice) - 1)].modifiers;
}

Options ParseOptions(std::optional<std::string_view> file)
{
    Options options;
    if (!file)
        return options;
    const auto lines = SplitLines(*file);
    options.hotkeysOn = lines[1] != "Hotkeys=False";
    // The mask is written unsigned; a signed 32-bit value (-1) is taken as its bits.
    const auto mask = NumberOf(lines[2]);
    options.newClipsMask =
        mask && *mask >= std::numeric_limits<std::int32_t>::min() && *mask <= std::numeric_limits<std::uint32_t>::max()
            ? static_cast<std::uint32_t>(*mask)
            : 0xFFFFU;
    options.activeHotkey = IntOr(lines[3], kDefaultChoice);
    options.slotkeysOn = lines[4] == "Slotkeys=True";
    options.activeSlotkey = IntOr(lines[5], kDefaultChoice);
    options.currentSlot = IntOr(lines[6], 0);
    if (!ValidChoice(options.activeHotkey))
        options.activeHotkey = kDefaultChoice;
    if (!ValidChoice(options.activeSlotkey))
        options.activeSlotkey = kDefaultChoice;
    if (options.currentSlot < 0 || options.currentSlot > 9)
        options.currentSlot = 0;
    return options;
}

std::string FormatOptions(const Options& options)
{
    std::string out;
    out += "[options]\r";
    out += options.hotkeysOn ? "Hotkeys=True\r" : "Hotkeys=False\r";
    out += "New Clips=" + std::to_string(options.newClipsMask) + "\r";
    out += "Active Hotkey=" + std::to_string(options.activeHotkey) + "\r";
    out += options.slotkeysOn ? "Slotkeys=True\r" : "Slotkeys=False\r";
    out += "Active Slotkey=" + std::to_string(options.activeSlotkey) + "\r";
    out += "Current Slot=" + std::to_string(options.currentSlot) + "\r";
    return out;
}

Options ReadOptions(ClipFolder& folder)
{
    // Seven short lines: anything much larger is damaged and not worth the memory.
    constexpr std::uint64_t kMaxOptionsBytes = 1 << 20;
    const FileRead found = folder.ReadFile(kOptionsFileName, kMaxOptionsBytes);
    if (found.status == FileRead::Status::Missing)
        return ParseOptions(std::nullopt);
    // A file that is there but cannot be read gives the values of an empty one.
    return ParseOptions(found.status == FileRead::Status::Read ? std::string_view(found.bytes) : std::string_view());
}

bool WriteOptions(ClipFolder& folder, const Options& options)
{
    return folder.Write(kOptionsFileName, FormatOptions(options));
}

} // namespace quillbox
