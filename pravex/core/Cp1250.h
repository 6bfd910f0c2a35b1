#pragma once

#include <string>
#include <string_view>

namespace pravex {

/// UTF-8 text as CP1250 bytes, one a character; a character CP1250 lacks (or a broken UTF-8 sequence) becomes "?".
std::string Utf8ToCp1250(std::string_view utf8);
/// CP1250 bytes as UTF-8; the five bytes CP1250 leaves undefined become "?".
std::string Cp1250ToUtf8(std::string_view bytes);

} // namespace pravex
