#pragma once

#include <string>
#include <string_view>

namespace text {

/// The character that stands for every byte that cannot be decoded, and for every value that is no character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes UTF-8 into characters. Every byte that does not start a well-formed sequence (a stray
/// continuation byte, an overlong form, an encoded surrogate, a value above U+10FFFF, a cut-off
/// sequence) becomes U+FFFD, one for each such byte, and decoding goes on at the next byte; so any
/// input gives a text that encodes back to valid UTF-8.
std::u32string DecodeUtf8(std::string_view bytes);

/// Appends one character as UTF-8; a value that is no character (a surrogate, above U+10FFFF) is
/// written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

/// The whole text as UTF-8.
std::string EncodeUtf8(std::u32string_view text);

/// True when the bytes are well-formed UTF-8 throughout (the empty text included).
bool IsValidUtf8(std::string_view bytes);

/// The bytes as they stand when they are valid UTF-8, otherwise with every damaged byte replaced by
/// U+FFFD as DecodeUtf8 does.
std::string ToValidUtf8(std::string_view bytes);

} // namespace text
