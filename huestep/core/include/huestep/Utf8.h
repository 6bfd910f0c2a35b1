#pragma once

#include <string>
#include <string_view>

namespace huestep {

/// Decodes UTF-8 into characters; every byte that does not start a well-formed sequence
/// (overlong forms, surrogates and values above U+10FFFF included) becomes U+FFFD, so any
/// input gives a text that encodes back to valid UTF-8.
std::u32string DecodeUtf8(std::string_view bytes);

/// Appends one character as UTF-8 (a value that is no character is written as U+FFFD).
void AppendUtf8(std::string& out, char32_t c);

/// The whole text as UTF-8.
std::string EncodeUtf8(std::u32string_view text);

} // namespace huestep
