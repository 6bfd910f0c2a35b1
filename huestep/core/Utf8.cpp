/*
 * Decodes UTF-8 bytes to UTF-32 and encodes back. Decoding accepts only shortest-form sequences of
 * scalar values and replaces each byte of anything else with U+FFFD; encoding first turns a value
 * that is no scalar value into U+FFFD, then writes one to four bytes.
 */
#include <huestep/Utf8.h>

namespace huestep {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::u32string DecodeUtf8(std::string_view bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t c = 0;
        // The smallest value each length may carry; anything below it is an overlong form.
        char32_t least = 0;
        if (lead < 0x80) {
            text.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, least = 0x10000;
        }
        // A lead byte of no known pattern, such as a stray continuation byte, leaves length 0 and
        // fails at once; a sequence that would run past the end fails without reading beyond it.
        bool ok = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            ok = IsContinuation(byte);
            c = (c << 6) | (byte & 0x3F);
        }
        // E.g. C0 AF assembles to 0x2F, below least 0x80, so C0 becomes a replacement; the next
        // round sees AF as a lead of no pattern, giving a second one.
        ok = ok && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (ok) {
            text.push_back(c);
            i += length;
        } else {
            // Resynchronise on the next byte: a damaged sequence costs one replacement per byte.
            text.push_back(kReplacement);
            ++i;
        }
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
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

} // namespace huestep
