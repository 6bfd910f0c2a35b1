/*
 * Trims by narrowing a view and copies nothing, so the result points into the caller's characters;
 * an all-blank text becomes empty.
 */
#include <text/Trim.h>

namespace text {

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text)
{
    return TrimRight(TrimLeft(text));
}

} // namespace text
