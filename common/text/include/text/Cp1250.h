#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

/// The CP1250 byte of a character, or nothing when the code page has no byte for it.
std::optional<char> Cp1250Byte(char32_t c);

/// The character of a CP1250 byte, or nothing for the five bytes the code page leaves undefined
/// (0x81, 0x83, 0x88, 0x90, 0x98).
std::optional<char32_t> Cp1250Character(unsigned char byte);

/// UTF-8 text as CP1250 bytes, one byte a character. A character CP1250 lacks, and each damaged
/// UTF-8 byte, becomes `replacement`.
std::string Utf8ToCp1250(std::string_view utf8, char replacement = '?');

/// CP1250 bytes as UTF-8; each undefined byte becomes `replacement`.
std::string Cp1250ToUtf8(std::string_view bytes, char32_t replacement = U'?');

/// The text as it stands when it is valid UTF-8, otherwise taken as CP1250 bytes (a file carried
/// over from a system that wrote its texts in that code page).
std::string Utf8OrCp1250(std::string_view text);

} // namespace text
