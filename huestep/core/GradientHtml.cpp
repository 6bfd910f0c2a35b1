#include <huestep/GradientHtml.h>

#include <huestep/Graphemes.h>
#include <text/Utf8.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace huestep {

namespace {

std::uint8_t Channel(long double value)
{
    // Rounded to a 32-bit float first, then cut toward zero: the order matters for the result.
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(value)));
}

std::uint8_t PlainChannel(int a, int b, long double divisor, std::size_t i)
{
    return Channel(static_cast<long double>(b - a) / divisor * static_cast<long double>(i) + a);
}

std::uint8_t MirroredChannel(int a, int b, long double divisor, std::size_t stepsFromEnd)
{
    const float step = static_cast<float>(static_cast<long double>(b - a) / divisor);
    return Channel(static_cast<long double>(step) * static_cast<long double>(stepsFromEnd) + a);
}

// Control characters other than tab and the line breaks are allowed in no HTML; a NUL would
// even cut the clipboard text short.
bool IsForbiddenControl(char32_t c)
{
    return (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || (c >= 0x7F && c <= 0x9F);
}

void AppendEscaped(std::string& out, char32_t c)
{
    if (IsForbiddenControl(c))
        c = U'\uFFFD';
    switch (c) {
    case U'&':
        out += "&amp;";
        break;
    case U'<':
        out += "&lt;";
        break;
    case U'>':
        out += "&gt;";
        break;
    case U'"':
        out += "&quot;";
        break;
    default:
        text::AppendUtf8(out, c);
    }
}

} // namespace

std::vector<Rgb> GradientColors(std::size_t n, Rgb color1, Rgb color2, bool symmetrical)
{
    std::vector<Rgb> colors;
    colors.reserve(n);
    if (n == 0)
        return colors;
    const std::size_t last = n - 1;
    const std::size_t middle = symmetrical ? last / 2 : last;
    const long double divisor = static_cast<long double>(std::max<std::size_t>(middle, 1));
    for (std::size_t i = 0; i < n; ++i) {
        if (i <= middle) {
            colors.push_back({PlainChannel(color1.red, color2.red, divisor, i),
                              PlainChannel(color1.green, color2.green, divisor, i),
                              PlainChannel(color1.blue, color2.blue, divisor, i)});
        } else {
            const std::size_t back = last - i;
            colors.push_back({MirroredChannel(color1.red, color2.red, divisor, back),
                              MirroredChannel(color1.green, color2.green, divisor, back),
                              MirroredChannel(color1.blue, color2.blue, divisor, back)});
        }
    }
    return colors;
}

std::string BuildGradientHtml(std::u32string_view inputText, Rgb color1, Rgb color2, bool symmetrical, bool validHtml)
{
    // Colours go to user-perceived characters: a letter with its accents or an emoji sequence is
    // one unit, so it keeps one colour and stays one glyph.
    const std::vector<std::u32string_view> characters = SplitGraphemes(inputText);
    const std::vector<Rgb> colors = GradientColors(characters.size(), color1, color2, symmetrical);
    std::string htmlOut;
    // The longest tag and the longest escape, per character.
    htmlOut.reserve(inputText.size() * 32 + 8);
    std::array<char, 32> tag{};
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::u32string_view character = characters[i];
        if (character == U" ") {
            htmlOut += "\r\n";
            continue;
        }
        const Rgb& color = colors[i];
        if (validHtml) {
            std::snprintf(tag.data(), tag.size(), "<FONT COLOR=\"#%.2X%.2X%.2X\">", color.red, color.green, color.blue);
            htmlOut += tag.data();
            for (const char32_t c : character)
                AppendEscaped(htmlOut, c);
            htmlOut += "</FONT>";
        } else {
            std::snprintf(tag.data(), tag.size(), "<FONT COLOR=#%.2X%.2X%.2X>", color.red, color.green, color.blue);
            htmlOut += tag.data();
            for (const char32_t c : character)
                AppendEscaped(htmlOut, c);
        }
    }
    if (!validHtml)
        htmlOut += "</FONT>";
    return htmlOut;
}

} // namespace huestep
