/*
 * Quotes text as a JSON string. ToValidUtf8 repairs the bytes first, then each byte is copied,
 * with quote and backslash escaped.
 */
#include <cli/JsonString.h>

#include <text/Utf8.h>

#include <cstdio>

namespace cli {

std::string JsonString(std::string_view utf8)
{
    const std::string valid = text::ToValidUtf8(utf8);
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (const char c : valid) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace cli
