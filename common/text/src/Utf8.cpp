/*
 * DecodeOne checks a single sequence for both callers. DecodeUtf8 replaces each bad byte and moves
 * on by one, while IsValidUtf8 stops at the first bad byte after skipping ASCII eight bytes at a
 * time. AppendUtf8 writes one to four bytes according to the character's range. ToValidUtf8 copies
 * valid input as it stands and otherwise decodes and encodes it again.
 */
#include <text/Utf8.h>

#include <cstdint>
#include <cstring>

namespace text {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

/// The length of the well-formed sequence at `at` and its character, or length 0 when the byte
/// there starts none.
struct Decoded
{
    std::size_t length;
    char32_t c;
};

Decoded DecodeOne(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte, or a lead from 0xF8 up, starts no sequence.
        return {0, 0};
    }
    // The bytes left are checked before any is read, so a sequence cut off by the end of the input
    // fails here.
    if (bytes.size() - at < length)
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[at + k]);
        if (!IsContinuation(byte))
            return {0, 0};
        c = (c << 6) | (byte & 0x3F);
    }
    // least rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it fails.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {length, c};
}

} // namespace

std::u32string DecodeUtf8(std::string_view bytes)
{
    std::u32string text;
    // Each byte gives at most one character, so the input size bounds the output length.
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Decoded d = DecodeOne(bytes, i);
        if (d.length != 0) {
            text.push_back(d.c);
            i += d.length;
        } else {
            // Resynchronise on the next byte: a damaged sequence costs one replacement per byte.
            text.push_back(kReplacementCharacter);
            ++i;
        }
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Values that are no character are replaced before the range tests, so they get the three-byte
    // form of U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word = 0;
            // memcpy avoids an unaligned read; byte order does not matter because the top bit of
            // every byte is tested.
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = DecodeOne(bytes, i).length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ToValidUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return EncodeUtf8(DecodeUtf8(bytes));
}

} // namespace text
