// Feeds outside text (a clipboard text, an options value, a typed colour) through the readers
// and the HTML builder. The first byte picks the flags; the rest is the text.
#include <huestep/ColorText.h>
#include <huestep/GradientHtml.h>
#include <text/Utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::u32string decoded = text::DecodeUtf8(bytes);
    if (text::DecodeUtf8(text::EncodeUtf8(decoded)) != decoded)
        std::abort();

    const huestep::Rgb color1 = huestep::ParseColorText(decoded, {0x12, 0x34, 0x56});
    const huestep::Rgb color2 = huestep::ParseColorText(std::u32string_view(decoded).substr(decoded.size() / 2), {});
    const std::string html = huestep::BuildGradientHtml(decoded, color1, color2, flags & 1, flags & 2);
    // Escaping must leave no raw "<" of the text: every "<" starts one of our own tags.
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::string_view rest = std::string_view(html).substr(at);
        if (!rest.starts_with("<FONT COLOR=") && !rest.starts_with("</FONT>"))
            std::abort();
    }
    // No control character but tab, LF and CR reaches the HTML.
    for (const char byte : html) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
            std::abort();
    }
    for (const char32_t c : text::DecodeUtf8(html)) {
        if (c >= 0x80 && c <= 0x9F)
            std::abort();
    }
    return 0;
}
