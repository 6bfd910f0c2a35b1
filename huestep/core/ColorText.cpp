/*
 * Converts between colour text and Rgb. Parsing drops one leading "#", pads or cuts the rest to
 * six characters and fills the channels pair by pair from hexadecimal digits; formatting writes
 * "#" and six upper-case digits.
 */
#include <huestep/ColorText.h>

#include <array>
#include <cstdio>
#include <optional>

namespace huestep {

namespace {

// Only ASCII hexadecimal digits of either case count; any other code point, full-width digits
// included, gives no value and ends parsing.
std::optional<int> HexDigit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A' + 10);
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a' + 10);
    return std::nullopt;
}

} // namespace

Rgb ParseColorText(std::u32string_view text, Rgb previous)
{
    if (!text.empty() && text.front() == U'#')
        text.remove_prefix(1);
    std::u32string digits(text.substr(0, 6));
    digits.append(6 - digits.size(), U'0');

    Rgb color = previous;
    const std::array<std::uint8_t*, 3> channels{&color.red, &color.green, &color.blue};
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const auto high = HexDigit(digits[2 * k]);
        const auto low = HexDigit(digits[2 * k + 1]);
        if (!high || !low)
            break;
        *channels[k] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return color;
}

std::string FormatColorText(Rgb color)
{
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%.2X%.2X%.2X", color.red, color.green, color.blue);
    return text.data();
}

} // namespace huestep
