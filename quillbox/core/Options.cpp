/*
 * Reads and writes the options file: seven fixed lines in order, then optional key=value lines for
 * pins, ignored window classes and PRIMARY on paste. ParseOptions takes each fixed value by its
 * position, replaces any value that fails to parse or is out of range with a default, and then
 * lets the later lines set pins, the ignore list and the PRIMARY flag. FormatOptions writes the
 * same shape with CR line ends and leaves out later keys whose value is empty or off. ReadOptions
 * and WriteOptions connect these to a ClipFolder, and the file also maps modifier choices,
 * numbered from 1, to names and masks.
 */
#include <quillbox/HotkeyPort.h>
#include <quillbox/Options.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillbox {

// A choice number is a position in this table plus one, so choice 4 is Ctrl+Alt.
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
    // For example "Active Hotkey=+3" gives 3, but "x=3 " fails because from_chars must use up
    // every character, and an empty value also fails.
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
    // Values outside int32 fall back instead of wrapping, so 4294967296 gives the fallback.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<int>(*value);
}

constexpr std::string_view kPinsKey = "Pins";
constexpr std::string_view kIgnoreKey = "Ignore Windows";
constexpr std::string_view kPrimaryKey = "Primary on Paste";

bool SameKey(std::string_view a, std::string_view b)
{
    // Compares case-insensitively byte by byte through std::tolower, so "pins" matches kPinsKey.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// The lines after the seven, in order.
std::vector<std::string_view> LaterLines(std::string_view file)
{
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    // Counts lines with the same CR, LF and CR LF rules as SplitLines but keeps only those from
    // the eighth on; a last line with no break is kept too.
    for (int line = 0; at < file.size(); ++line) {
        std::size_t end = file.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = file.size();
        if (line >= kLineCount)
            lines.push_back(file.substr(at, end - at));
        at = end + 1;
        if (end < file.size() && file[end] == '\r' && at < file.size() && file[at] == '\n')
            ++at;
    }
    return lines;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        // Empty pieces between separators are kept, but a trailing separator gives no empty last
        // piece: "1,,2," gives "1", "" and "2".
        const std::size_t end = std::min(text.find(separator), text.size());
        parts.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return parts;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

/// "0:1,4;3:2"; pieces that do not read are passed over.
std::array<std::uint16_t, 10> ParsePins(std::string_view value)
{
    // Each slot from 0 to 9 gets a 16-bit mask with bit k-1 set for clip k, where k runs from 1 to
    // 12, so "3:2,5" sets pins[3] to 18; repeated slots are combined.
    std::array<std::uint16_t, 10> pins{};
    for (const std::string_view piece : Split(value, ';')) {
        const std::size_t colon = piece.find(':');
        const auto slot = NumberOf(Trimmed(piece.substr(0, std::min(colon, piece.size()))));
        if (colon == std::string_view::npos || !slot || *slot < 0 || *slot > 9)
            continue;
        for (const std::string_view clip : Split(piece.substr(colon + 1), ',')) {
            const auto k = NumberOf(Trimmed(clip));
            if (k && *k >= 1 && *k <= 12)
                pins[static_cast<std::size_t>(*slot)] |= static_cast<std::uint16_t>(1U << (*k - 1));
        }
    }
    return pins;
}

std::string FormatPins(const std::array<std::uint16_t, 10>& pins)
{
    std::string out;
    for (std::size_t slot = 0; slot < pins.size(); ++slot) {
        if (pins[slot] == 0)
            continue;
        if (!out.empty())
            out += ';';
        out += std::to_string(slot) + ':';
        bool first = true;
        // Clips are listed in rising order, so slot 3 with mask 18 is written as "3:2,5", which
        // ParsePins reads back to the same mask.
        for (int k = 1; k <= 12; ++k) {
            if (((pins[slot] >> (k - 1)) & 1U) == 0)
                continue;
            out += first ? "" : ",";
            out += std::to_string(k);
            first = false;
        }
    }
    return out;
}

void ParseLaterLines(std::string_view file, Options& options)
{
    for (const std::string_view line : LaterLines(file)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        // A key seen twice keeps the last line's value, because pins and the ignore list are
        // replaced rather than merged; lines with unknown keys are passed over.
        if (SameKey(key, kPinsKey)) {
            options.pins = ParsePins(value);
        } else if (SameKey(key, kIgnoreKey)) {
            options.ignoredClasses.clear();
            for (const std::string_view name : Split(value, ',')) {
                const std::string_view trimmed = Trimmed(name);
                if (!trimmed.empty())
                    options.ignoredClasses.emplace_back(trimmed);
            }
        } else if (SameKey(key, kPrimaryKey)) {
            // Any value other than "True" in any case, including an empty one, turns the option
            // off.
            options.primaryOnPaste = SameKey(value, "True");
        }
    }
}

} // namespace

std::string ChoiceName(int choice)
{
    return ValidChoice(choice) ? ModifierChoices[static_cast<std::size_t>(choice - 1)].name : "";
}

unsigned ChoiceModifiers(int choice)
{
    // An invalid choice gives the default choice's modifiers, unlike ChoiceName, which gives an
    // empty name for it.
    return ModifierChoices[static_cast<std::size_t>((ValidChoice(choice) ? choice : kDefaultChoice) - 1)].modifiers;
}

Options ParseOptions(std::optional<std::string_view> file)
{
    Options options;
    if (!file)
        return options;
    const auto lines = SplitLines(*file);
    // Hotkeys count as on unless the line is exactly "Hotkeys=False", while Slotkeys count as off
    // unless the line is exactly "Slotkeys=True"; both comparisons are case-sensitive and
    // untrimmed.
    options.hotkeysOn = lines[1] != "Hotkeys=False";
    // The mask is written unsigned; a signed 32-bit value (-1) is taken as its bits.
    const auto mask = NumberOf(lines[2]);
    // A missing, malformed or out-of-range mask becomes 0xFFFF, not all 32 bits.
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
    ParseLaterLines(*file, options);
    return options;
}

std::string FormatOptions(const Options& options)
{
    std::string out;
    // Lines end with a bare CR, which SplitLines and LaterLines accept along with LF and CR LF;
    // the header line is written so each value keeps the position ParseOptions reads it from.
    out += "[options]\r";
    out += options.hotkeysOn ? "Hotkeys=True\r" : "Hotkeys=False\r";
    out += "New Clips=" + std::to_string(options.newClipsMask) + "\r";
    out += "Active Hotkey=" + std::to_string(options.activeHotkey) + "\r";
    out += options.slotkeysOn ? "Slotkeys=True\r" : "Slotkeys=False\r";
    out += "Active Slotkey=" + std::to_string(options.activeSlotkey) + "\r";
    out += "Current Slot=" + std::to_string(options.currentSlot) + "\r";
    if (const std::string pins = FormatPins(options.pins); !pins.empty())
        out += std::string(kPinsKey) + "=" + pins + "\r";
    if (!options.ignoredClasses.empty()) {
        out += std::string(kIgnoreKey) + "=";
        for (std::size_t i = 0; i < options.ignoredClasses.size(); ++i)
            out += (i == 0 ? "" : ",") + options.ignoredClasses[i];
        out += "\r";
    }
    if (options.primaryOnPaste)
        out += std::string(kPrimaryKey) + "=True\r";
    return out;
}

Options ReadOptions(ClipFolder& folder)
{
    // Seven short lines: anything much larger is damaged and not worth the memory.
    constexpr std::uint64_t kMaxOptionsBytes = 1 << 20;
    // A file over 1 MiB comes back TooLarge and is then parsed as empty, like one that cannot be
    // read.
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
