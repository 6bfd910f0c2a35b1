#pragma once

#include <string>
#include <string_view>

namespace text {

// Letter case is folded for ASCII letters only, whatever the process locale says: section and key
// names, keywords and option texts are ASCII, and a byte of a UTF-8 or CP1250 text must never be
// folded into another character.

/// The letter in lower case when it is an ASCII capital, otherwise the character itself.
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with its ASCII capitals in lower case.
std::string AsciiLower(std::string_view text);

/// Negative, zero or positive as `a` sorts before, with or after `b` with ASCII case ignored
/// (byte order otherwise, so "a" < "B" < "c" and a prefix sorts first).
int CompareNoCase(std::string_view a, std::string_view b);

/// True when the texts are the same but for the case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b);

/// A strict weak order ignoring ASCII case, for std::map / std::set / std::sort.
struct LessNoCase
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

} // namespace text
