/*
 * Converts text between UTF-8 and a single-byte code page whose bytes below 0x80 match ASCII and
 * whose upper half comes from the HighHalf table. Both directions write '?' for anything they
 * cannot map instead of failing. Utf8OrCp1250 serves text of unknown encoding: well-formed UTF-8
 * passes through unchanged, and anything else is converted whole from the code page.
 */
#include <pravex/Cp1250.h>

#include <array>
#include <cstdint>

namespace pravex {

namespace {

// Code points of the bytes 0x80..0xFF; 0 marks a byte the code page leaves undefined.
constexpr std::array<char32_t, 128> HighHalf{
    0x20ac, 0,     0x201a, 0,      0x201e, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x160,  0x2039, 0x15a,  0x164, 0x17d,
    0x179,  0,     0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x161,  0x203a, 0x15b, 0x165,
    0x17e,  0x17a, 0xa0,   0x2c7,  0x2d8,  0x141,  0xa4,   0x104,  0xa6,   0xa7,   0xa8,   0xa9,   0x15e,  0xab,  0xac,
    0xad,   0xae,  0x17b,  0xb0,   0xb1,   0x2db,  0x142,  0xb4,   0xb5,   0xb6,   0xb7,   0xb8,   0x105,  0x15f, 0xbb,
    0x13d,  0x2dd, 0x13e,  0x17c,  0x154,  0xc1,   0xc2,   0x102,  0xc4,   0x139,  0x106,  0xc7,   0x10c,  0xc9,  0x118,
    0xcb,   0x11a, 0xcd,   0xce,   0x10e,  0x110,  0x143,  0x147,  0xd3,   0xd4,   0x150,  0xd6,   0xd7,   0x158, 0x16e,
    0xda,   0x170, 0xdc,   0xdd,   0x162,  0xdf,   0x155,  0xe1,   0xe2,   0x103,  0xe4,   0x13a,  0x107,  0xe7,  0x10d,
    0xe9,   0x119, 0xeb,   0x11b,  0xed,   0xee,   0x10f,  0x111,  0x144,  0x148,  0xf3,   0xf4,   0x151,  0xf6,  0xf7,
    0x159,  0x16f, 0xfa,   0x171,  0xfc,   0xfd,   0x163,  0x2d9};

// Reverse lookup by linear search over the 128 entries; the zero check keeps undefined bytes from
// matching, and unmatched code points become '?'.
char EncodeCodePoint(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < HighHalf.size(); ++i) {
        if (HighHalf[i] != 0 && HighHalf[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// At most three bytes are written, which covers every value in HighHalf since all of them lie
// below 0x10000.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Utf8ToCp1250(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // With extra continuation bytes the last one sits at i + extra, which must still be inside
        // the input.
        bool valid = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (cont & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are decoded again on their own.
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        out += EncodeCodePoint(cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each input byte yields at least one output byte, so the input size is a lower bound.
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        const char32_t cp = HighHalf[b - 0x80];
        if (cp == 0)
            out += '?';
        else
            AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8OrCp1250(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        // Lead-byte ranges are narrower than in Utf8ToCp1250: bytes 0x80..0xC1 and 0xF5..0xFF
        // cannot start a sequence here, so text containing them is treated as code-page text.
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return Cp1250ToUtf8(text);
        // A multibyte sequence cut off by the end of the text also sends the whole text down the
        // code-page path.
        if (extra > 0 && i + extra >= text.size())
            return Cp1250ToUtf8(text);
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return Cp1250ToUtf8(text);
        }
        i += 1 + extra;
    }
    // Reached only when every sequence checked out; empty text comes back empty.
    return std::string(text);
}

} // namespace pravex
