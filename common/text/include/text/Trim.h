#pragma once

#include <string_view>

namespace text {

/// A blank as settings files and command lines have them: space, tab, CR or LF (ASCII only).
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The text without blanks at its start.
std::string_view TrimLeft(std::string_view text);
/// The text without blanks at its end.
std::string_view TrimRight(std::string_view text);
/// The text without blanks at either end; a view into the same characters.
std::string_view Trim(std::string_view text);

} // namespace text
