/*
 * Reads and writes an INI-style settings file by loading it whole into a list of lines on every
 * call. ReadLines strips a leading UTF-8 byte-order mark, picks CRLF or LF as the ending and
 * splits the text, and SectionOf and KeyOf classify each line. Lookups walk the lines, tracking
 * whether the latest header names the wanted section case-insensitively. Writes edit the line list
 * through SetKey or erase_if, join it back with the same ending and mark, and hand it to the
 * atomic writer. No state is kept between calls beyond the path, and a file that exists but cannot
 * be read is never overwritten.
 */
#include <profile/PrivateProfile.h>

#include <platform/AtomicFile.h>
#include <platform/RegularFile.h>

#include <text/CaseInsensitive.h>
#include <text/Trim.h>

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace profile {
namespace {

// The section name of a "[name]" line, if it is one.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    // Trimming first lets an indented header such as "  [port]  " count; a line shorter than two
    // characters cannot hold both brackets.
    line = text::Trim(line);
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    // Only the first ']' closes the name, so text after it is ignored: "[view] ; x" gives "view",
    // and "[]" gives an empty name.
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // The name is trimmed as well, so "[ port ]" matches the section "port".
    return text::Trim(line.substr(1, close - 1));
}

struct KeyLine
{
    std::string_view key;
    std::string_view value;
};

// Splits at the first '=', so a value may itself contain '=': "a = b=c" gives key "a" and value
// "b=c". Lines without '=' (blank lines, most comments) are not keys.
std::optional<KeyLine> KeyOf(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{text::Trim(line.substr(0, eq)), text::Trim(line.substr(eq + 1))};
}

std::string Unquote(std::string_view value)
{
    // Strips one pair of matching quotes, single or double, only when both ends carry the same
    // mark: "\"data links\"" becomes data links, while "\"abc'" and a lone quote stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class ReadResult {
    Read,
    Missing,
    Unreadable, // a folder, a device, a FIFO, an over-long or forbidden file
};

// Reads the whole file, but only a regular file of at most kMaxFileSize bytes: a folder, a device
// such as /dev/zero or a FIFO would throw, never end or block for ever.
ReadResult ReadFileText(const std::filesystem::path& file, std::string& text)
{
    int error = 0;
    auto bytes = platform::ReadRegularFile(file, kMaxProfileSize, &error);
    if (!bytes) {
        // ENOENT and ENOTDIR both mean nothing is under the name, so defaults apply and a write
        // may create the file; every other error marks it Unreadable so that writers leave it
        // alone.
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    text = std::move(*bytes);
    return ReadResult::Read;
}

// The parsed file: lines without their endings, the ending to put back, whether a mark led the
// file, and the bytes as read, used to skip a rewrite that would change nothing.
struct ProfileText
{
    std::vector<std::string> lines;
    std::string eol = "\n";
    bool byteOrderMark = false;          // kept when the file is written again
    std::optional<std::string> original; // the bytes read, when there was a file
};

ReadResult ReadLines(const std::filesystem::path& file, ProfileText& profile)
{
    std::string text;
    const ReadResult result = ReadFileText(file, text);
    if (result != ReadResult::Read) {
        return result;
    }
    // `rest` views this stored copy, and each line is copied out into its own string below, so no
    // view outlives the text it points into.
    profile.original = text;
    std::string_view rest = *profile.original;
    if (rest.starts_with(kByteOrderMark)) {
        profile.byteOrderMark = true;
        rest.remove_prefix(kByteOrderMark.size());
    }
    // One CRLF anywhere makes the whole file CRLF on rewrite; since every '\r' before '\n' is
    // stripped below, mixed endings come out uniform.
    profile.eol = rest.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::size_t start = 0;
    // Blank lines are kept, but a final newline adds no empty last line, because the loop stops
    // once `start` reaches the end: "a\nb\n" and "a\nb" both give {"a", "b"}, and a rewrite ends
    // both with a newline.
    while (start < rest.size()) {
        auto end = rest.find('\n', start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        std::string line(rest.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        profile.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ReadResult::Read;
}

bool WriteLines(const std::filesystem::path& file, const ProfileText& profile)
{
    // Every line gets the ending, the last one included.
    std::string text(profile.byteOrderMark ? kByteOrderMark : std::string_view());
    for (const auto& line : profile.lines) {
        text += line;
        text += profile.eol;
    }
    return platform::WriteFileAtomically(file, text) == 0;
}

} // namespace

std::optional<std::int32_t> ParseProfileInteger(std::string_view text)
{
    text = text::Trim(text);
    bool negative = false;
    // The sign comes before the prefix, so "-$10" parses while "$-10" fails on its '-'.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulating in 64 bits and stopping as soon as the value passes 0xFFFFFFFF keeps the
    // product from overflowing; "$100000000" fails on its ninth digit.
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    if (base == 16) {
        // Hexadecimal is a bit pattern: $80000000 is the lowest 32-bit value.
        auto bits = static_cast<std::uint32_t>(value);
        if (negative) {
            // Negation is modulo 2^32: "-$1" gives 0xFFFFFFFF, that is -1, and "-$80000000" stays
            // 0x80000000.
            bits = 0u - bits;
        }
        return static_cast<std::int32_t>(bits);
    }
    // The range check comes after the sign, so "-2147483648" fits while "2147483648" does not.
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < std::numeric_limits<std::int32_t>::min() ||
        signedValue > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(signedValue);
}

PrivateProfile::PrivateProfile(std::filesystem::path file) : m_file(std::move(file)) {}

// Every lookup rereads the file, and the first matching key wins. Each header resets the section
// test, so a repeated "[port]" block later in the file is searched too, while keys above the first
// header never match.
std::optional<std::string> PrivateProfile::Find(std::string_view section, std::string_view key) const
{
    ProfileText profile;
    if (ReadLines(m_file, profile) != ReadResult::Read) {
        return std::nullopt; // missing or unreadable: the caller's defaults
    }
    bool inSection = false;
    for (const auto& line : profile.lines) {
        if (const auto name = SectionOf(line)) {
            inSection = text::EqualNoCase(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto kv = KeyOf(line); kv && text::EqualNoCase(kv->key, key)) {
            return Unquote(kv->value);
        }
    }
    return std::nullopt;
}

std::string PrivateProfile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    auto value = Find(section, key);
    return value ? *value : std::string(fallback);
}

std::int32_t PrivateProfile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const
{
    const auto value = Find(section, key);
    if (!value) {
        return fallback;
    }
    // A present value that is not a whole number also gives the fallback, unlike
    // ReadLeadingInteger.
    return ParseProfileInteger(*value).value_or(fallback);
}

std::int32_t PrivateProfile::ReadLeadingInteger(std::string_view section, std::string_view key,
                                                std::int32_t fallback) const
{
    const auto value = Find(section, key);
    if (!value) {
        return fallback;
    }
    // Only '-' is taken as a sign: "+5" stops the digit scan at '+' and reads 0, and so does any
    // value with no leading digit.
    std::string_view text = text::Trim(*value);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    std::uint32_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Unsigned arithmetic keeps only the low 32 bits: "4294967297" reads 1.
        result = result * 10u + static_cast<std::uint32_t>(c - '0'); // wraps like the original
    }
    // "-3" becomes 0u - 3, that is 0xFFFFFFFD, which converts back to -3.
    return static_cast<std::int32_t>(negative ? 0u - result : result);
}

namespace {

// Sets the key in the line list: replaces the first matching key of the first matching section,
// else adds it at the end of that section, else adds the section at the end.
void SetKey(std::vector<std::string>& lines, std::string_view section, std::string_view key, std::string_view value)
{
    // The line is rebuilt from the caller's key spelling with no blanks or quotes, so "PORT =
    // LPT1" written as key "port" becomes "port=LPT2".
    std::string entry = std::string(key) + "=" + std::string(value);
    std::optional<std::size_t> sectionLine;
    // `insertAt` follows the last non-blank line of the section, so a new key goes above the blank
    // lines that separate it from the next header.
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i])) {
            if (sectionLine) {
                // Only the first matching section is searched; a later block with the same name is
                // never reached.
                break; // the next section begins: the key is not in ours
            }
            if (text::EqualNoCase(*name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionLine) {
            continue;
        }
        if (const auto kv = KeyOf(lines[i]); kv && text::EqualNoCase(kv->key, key)) {
            lines[i] = std::move(entry);
            return;
        }
        if (!text::Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    if (sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
    } else {
        // A new section is appended after the last line, with no blank line before it.
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::move(entry));
    }
}

} // namespace

bool PrivateProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const ProfileEntry entry{std::string(section), std::string(key), std::string(value)};
    return WriteStrings(std::span(&entry, 1));
}

bool PrivateProfile::WriteStrings(std::span<const ProfileEntry> entries)
{
    ProfileText profile;
    // A file that is there but cannot be read is not replaced by one holding only these keys.
    if (ReadLines(m_file, profile) == ReadResult::Unreadable) {
        return false;
    }
    // Entries apply in order to one line list, so a later entry for the same key wins: "enabled=1"
    // and then "enabled=0" leaves 0, and the section is created once.
    for (const ProfileEntry& entry : entries) {
        SetKey(profile.lines, entry.section, entry.key, entry.value);
    }
    // The file is joined here as WriteLines does, so the result can first be compared with the
    // bytes read.
    std::string text(profile.byteOrderMark ? kByteOrderMark : std::string_view());
    for (const auto& line : profile.lines) {
        text += line;
        text += profile.eol;
    }
    // Unchanged settings cost no rewrite and no wait for the disk.
    if (profile.original && *profile.original == text) {
        // The comparison includes the mark and the endings, so a file that differs only by a
        // missing final newline or by mixed endings is still rewritten.
        return true;
    }
    // Any error from create_directories is dropped; the result of the call comes from the write
    // alone.
    std::error_code ec;
    // A bare file name has no parent path, so nothing is created for it.
    if (m_file.has_parent_path()) {
        std::filesystem::create_directories(m_file.parent_path(), ec);
    }
    return platform::WriteFileAtomically(m_file, text) == 0;
}

bool PrivateProfile::DeleteKey(std::string_view section, std::string_view key)
{
    ProfileText profile;
    if (const ReadResult read = ReadLines(m_file, profile); read != ReadResult::Read) {
        // An Unreadable file fails without being touched.
        return read == ReadResult::Missing; // nothing to remove from a missing file
    }
    auto& lines = profile.lines;
    bool inSection = false;
    const auto before = lines.size();
    // The predicate visits lines in order, so `inSection` follows the latest header; unlike
    // SetKey, it removes every matching key in every block of that section.
    std::erase_if(lines, [&](const std::string& line) {
        if (const auto name = SectionOf(line)) {
            inSection = text::EqualNoCase(*name, section);
            return false;
        }
        const auto kv = KeyOf(line);
        return inSection && kv && text::EqualNoCase(kv->key, key);
    });
    // When nothing was removed, nothing is written, so deleting an absent key leaves the file as
    // it was.
    return lines.size() == before || WriteLines(m_file, profile);
}

// Opens the name and maps the outcome to a ProfileFileState; a regular file over kMaxProfileSize
// reports TooLarge with EFBIG, and Missing leaves the error at 0.
ProfileFileState PrivateProfile::State(int* error) const
{
    int readError = 0;
    platform::RegularFile file;
    const auto status = file.Open(m_file);
    ProfileFileState state = ProfileFileState::Usable;
    switch (status) {
    case platform::RegularFile::Status::Opened:
        state = file.Size() > kMaxProfileSize ? ProfileFileState::TooLarge : ProfileFileState::Usable;
        readError = state == ProfileFileState::TooLarge ? EFBIG : 0;
        break;
    case platform::RegularFile::Status::Missing:
        state = ProfileFileState::Missing;
        break;
    case platform::RegularFile::Status::NotRegular:
        state = ProfileFileState::NotRegular;
        readError = file.Error();
        break;
    case platform::RegularFile::Status::Failed:
        state = ProfileFileState::Unreadable;
        readError = file.Error();
        break;
    }
    if (error) {
        *error = readError;
    }
    return state;
}

} // namespace profile
