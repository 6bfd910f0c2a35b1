#pragma once

#include <string>
#include <string_view>

namespace pravex {

/// UTF-8 text as CP1250 bytes, one a character; a character CP1250 lacks (or a broken UTF-8 sequence) becomes "?".
std::string Utf8ToCp1250(std::string_view utf8);
/// CP1250 bytes as UTF-8; the five bytes CP1250 leaves undefined become "?".
std::string Cp1250ToUtf8(std::string_view bytes);

/// The text as it stands when it is valid UTF-8, otherwise taken as CP1250 bytes (a settings file
/// carried over from a system that wrote its names in that code page).
std::string Utf8OrCp1250(std::string_view text);

} // namespace pravex
