#include <pravex/DecoderRequest.h>
#include <pravex/unit4all.h>

#include <cctype>

namespace pravex {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<DecoderRequest> ParseDecoderRequest(std::string_view text, std::string* error)
{
    const auto fail = [&](std::string message) -> std::optional<DecoderRequest> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    DecoderRequest spec;
    std::size_t colon = std::min(text.find(':'), text.size());
    spec.Decoder = std::string(text.substr(0, colon));
    if (spec.Decoder.empty())
        return fail("Chybí jméno dekodéru v \"" + std::string(text) + "\".");
    while (colon < text.size()) {
        text.remove_prefix(colon + 1);
        colon = std::min(text.find(':'), text.size());
        const std::string_view part = text.substr(0, colon);
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return fail("Nastavení \"" + std::string(part) + "\" dekodéru " + spec.Decoder +
                        " nemá tvar klíč=hodnota.");
        spec.Settings.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    return spec;
}

std::string FormatDecoderRequest(const DecoderRequest& request)
{
    std::string text = request.Decoder;
    for (const auto& [key, value] : request.Settings)
        text += ":" + key + "=" + value;
    return text;
}

std::optional<int> LineBit(const TGraph& graph, std::string_view name)
{
    for (int bit = 0; bit < 8; ++bit) {
        if (SameIgnoringCase(name, DataLineName(bit)) || (bit >= 3 && SameIgnoringCase(name, StatusLineName(bit))))
            return bit;
    }
    for (int bit = 0; bit < 8; ++bit) {
        if (!name.empty() && graph.Lines[static_cast<std::size_t>(bit)].Name == name)
            return bit;
    }
    return std::nullopt;
}

} // namespace pravex
