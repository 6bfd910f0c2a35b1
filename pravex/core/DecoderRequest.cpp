/*
 * Parses and formats decoder requests written as name:key=value:key=value, and resolves a name the
 * user gives to one of a graph's eight lines (bits 0–7). A name matches either a built-in line
 * name or a channel name carried by a line. Built-in names are the data name, plus the status name
 * for bits 3 and up, and they are compared ignoring ASCII case; channel names must match exactly.
 * FindLine searches only the lines set in `held`. When a channel name and a line name point to
 * different lines, it returns no line and writes a Czech message that suggests, for each of the
 * two lines, a name that means it alone.
 */
#include <pravex/DecoderRequest.h>
#include <pravex/unit4all.h>

#include <cctype>

namespace pravex {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts to unsigned char keep std::tolower away from negative char values, which it does
    // not accept.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<DecoderRequest> ParseDecoderRequest(std::string_view text, std::string* error)
{
    // The message is stored only when the caller passed an error string; the result is nullopt
    // either way.
    const auto fail = [&](std::string message) -> std::optional<DecoderRequest> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    DecoderRequest spec;
    // find gives npos when there is no colon; min turns that into text.size(), so the whole text
    // becomes the decoder name and the loop does not run. Example: "uart" gives Decoder "uart"
    // with no settings.
    std::size_t colon = std::min(text.find(':'), text.size());
    spec.Decoder = std::string(text.substr(0, colon));
    if (spec.Decoder.empty())
        return fail("Chybí jméno dekodéru v \"" + std::string(text) + "\".");
    while (colon < text.size()) {
        // Drops everything up to and including the colon just consumed. Example: for
        // "uart:baud=9600:bits=8", the first pass reads "baud=9600" and the second reads "bits=8".
        // A trailing colon yields an empty part, which fails because it has no '='.
        text.remove_prefix(colon + 1);
        colon = std::min(text.find(':'), text.size());
        const std::string_view part = text.substr(0, colon);
        const std::size_t eq = part.find('=');
        // An empty key is rejected, but an empty value ("k=") is accepted. Any further '='
        // characters stay in the value.
        if (eq == std::string_view::npos || eq == 0)
            return fail("Nastavení \"" + std::string(part) + "\" dekodéru " + spec.Decoder +
                        " nemá tvar klíč=hodnota.");
        spec.Settings.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    return spec;
}

// Keys and values are written verbatim in stored order, so a request parsed from text formats back
// to that same text.
std::string FormatDecoderRequest(const DecoderRequest& request)
{
    std::string text = request.Decoder;
    for (const auto& [key, value] : request.Settings)
        text += ":" + key + "=" + value;
    return text;
}

std::optional<int> LineBit(const TGraph& graph, std::string_view name)
{
    // The built-in names are checked for every bit before any channel name, so a built-in name
    // wins over an equal channel name. This lookup ignores which lines are held.
    for (int bit = 0; bit < 8; ++bit) {
        if (SameIgnoringCase(name, DataLineName(bit)) || (bit >= 3 && SameIgnoringCase(name, StatusLineName(bit))))
            return bit;
    }
    for (int bit = 0; bit < 8; ++bit) {
        // An empty name never matches, even against a line whose channel name is empty.
        if (!name.empty() && graph.Lines[static_cast<std::size_t>(bit)].Name == name)
            return bit;
    }
    return std::nullopt;
}

namespace {

std::optional<int> OwnNameLine(const TGraph& graph, std::uint8_t held, std::string_view name)
{
    for (int bit = 0; bit < 8; ++bit)
        if ((held >> bit & 1) && !name.empty() && graph.Lines[static_cast<std::size_t>(bit)].Name == name)
            return bit;
    return std::nullopt;
}

std::optional<int> LineNameLine(std::uint8_t held, std::string_view name)
{
    // The "#n" form with a digit from 0 to 7 selects bit n directly, and only if that line is
    // held; "#8" falls through to the name loop and finds nothing.
    if (name.size() == 2 && name[0] == '#' && name[1] >= '0' && name[1] <= '7') {
        const int bit = name[1] - '0';
        return (held >> bit & 1) ? std::optional<int>(bit) : std::nullopt;
    }
    for (int bit = 0; bit < 8; ++bit)
        if ((held >> bit & 1) &&
            (SameIgnoringCase(name, DataLineName(bit)) || (bit >= 3 && SameIgnoringCase(name, StatusLineName(bit)))))
            return bit;
    return std::nullopt;
}

/// The line a name stands for, nullopt when none or when it is ambiguous (*ambiguous set then).
std::optional<int> Resolve(const TGraph& graph, std::uint8_t held, std::string_view name, bool* ambiguous)
{
    // A name starting with '#' is never looked up as a channel name, so "#n" cannot be ambiguous.
    const bool explicitLine = !name.empty() && name[0] == '#';
    const auto own = explicitLine ? std::nullopt : OwnNameLine(graph, held, name);
    const auto line = LineNameLine(held, name);
    *ambiguous = own && line && *own != *line;
    if (*ambiguous)
        return std::nullopt;
    return own ? own : line;
}

/// A name the user may give for the line that means it alone.
std::string PlainName(const TGraph& graph, std::uint8_t held, int bit)
{
    bool ambiguous = false;
    const std::string& own = graph.Lines[static_cast<std::size_t>(bit)].Name;
    // Suggestions are tried in order: the channel name, then the data line name, then "#bit",
    // which resolves to the bit whenever it is held. Each Resolve call overwrites `ambiguous`, and
    // the flag is not read afterwards.
    if (!own.empty() && Resolve(graph, held, own, &ambiguous) == bit)
        return own;
    if (Resolve(graph, held, DataLineName(bit), &ambiguous) == bit)
        return DataLineName(bit);
    return "#" + std::to_string(bit);
}

} // namespace

std::optional<int> FindLine(const TGraph& graph, std::uint8_t held, std::string_view name, std::string* error)
{
    if (error)
        error->clear();
    bool ambiguous = false;
    const auto bit = Resolve(graph, held, name, &ambiguous);
    if (ambiguous && error) {
        // Both lookups succeeded for the name to be ambiguous, so dereferencing them here is
        // defined.
        const int own = *OwnNameLine(graph, held, name);
        const int line = *LineNameLine(held, name);
        const std::string& lineChannel = graph.Lines[static_cast<std::size_t>(line)].Name;
        *error = "Jméno \"" + std::string(name) + "\" je nejednoznačné: kanál " + std::string(name) +
                 " záznamu je na lince " + DataLineName(own) + " (zadejte " + PlainName(graph, held, own) +
                 "), linka " + DataLineName(line) + (lineChannel.empty() ? "" : " nese kanál " + lineChannel) +
                 " (zadejte " + PlainName(graph, held, line) + ").";
    }
    // When no line matches, the error was cleared at the start and stays empty. Only ambiguity
    // leaves a message.
    return bit;
}

} // namespace pravex
