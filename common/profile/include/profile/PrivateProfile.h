#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace profile {

/// Parses an integer as the settings readers expect it: optional blanks and sign, then decimal
/// digits, or hexadecimal after "$", "0x" or "0X". The whole text must be the number and fit in
/// 32 bits (hexadecimal up to 8 digits, taken as the two's complement bit pattern, so "$FFFFFFFF"
/// is -1). Anything else is std::nullopt.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

/// One value to write: WriteStrings() takes many at once.
struct ProfileEntry
{
    std::string section;
    std::string key;
    std::string value;
};

/// What is under a profile's name, for a caller that tells the user why the file is not used.
enum class ProfileFileState {
    Missing,    ///< nothing there: the defaults apply and a write creates it
    Usable,     ///< a regular file of at most kMaxProfileSize bytes
    TooLarge,   ///< a regular file over kMaxProfileSize bytes: neither read nor written
    NotRegular, ///< a folder, FIFO, socket or device: neither read nor written
    Unreadable, ///< it cannot be read (no permission, an I/O error): neither read nor written
};

/// A settings file is small; anything bigger is not one of ours and is left alone.
inline constexpr std::uintmax_t kMaxProfileSize = 1u << 20;

/// One "private profile" INI file: "[section]" lines followed by "key=value" lines.
///
/// Every call reads the file afresh and every write rewrites it at once, as the Windows
/// private-profile functions do, so two objects on one file never disagree. Section and key
/// names compare case-insensitively (ASCII); values are bytes, returned without the blanks
/// around them. A write keeps every other line of the file as it was, replaces the first
/// matching key of the first matching section, and creates the file, section or key as needed.
///
/// Only a regular file of at most 1 MiB is read; anything else under the name (a folder, a device,
/// a FIFO, a bigger or forbidden file) reads as if it were missing, and a write to it fails and
/// leaves it alone. Nothing throws. A UTF-8 byte-order mark at the start is ignored on reading and
/// kept on writing.
class PrivateProfile
{
public:
    explicit PrivateProfile(std::filesystem::path file);

    const std::filesystem::path& path() const { return m_file; }

    /// The value of the key, or `fallback` when the file, section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;

    /// The value read by ParseProfileInteger; `fallback` when missing or not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

    /// Windows GetPrivateProfileInt: leading blanks, an optional "-", then the leading decimal
    /// digits (a value without digits reads 0); `fallback` only when the key is missing.
    std::int32_t ReadLeadingInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;

    /// Writes the value; false when the file cannot be written (nothing else is reported).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    /// Removes the key from its section (every line of it there), as Windows does for a write of no
    /// value; true when it is gone (also when it was not there), false when the file cannot be written.
    bool DeleteKey(std::string_view section, std::string_view key);

    /// Writes every value in order as WriteString() would, but reads and rewrites the file once (and
    /// not at all when no value changes it).
    bool WriteStrings(std::span<const ProfileEntry> entries);

    /// The state of the file under the name; `error` (when given) gets the errno behind it.
    ProfileFileState State(int* error = nullptr) const;

    /// The value, or std::nullopt when the file, section or key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

private:
    std::filesystem::path m_file;
};

} // namespace profile
