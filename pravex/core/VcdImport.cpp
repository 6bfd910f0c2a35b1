#include <pravex/VcdImport.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>

namespace pravex {

namespace {

/// Splits the text at blanks; each call gives the next word, empty at the end.
class Words
{
public:
    explicit Words(std::string_view text) : m_text(text) {}
    std::string_view Next()
    {
        while (m_at < m_text.size() && IsBlank(m_text[m_at]))
            ++m_at;
        const std::size_t begin = m_at;
        while (m_at < m_text.size() && !IsBlank(m_text[m_at]))
            ++m_at;
        return m_text.substr(begin, m_at - begin);
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
    std::string_view m_text;
    std::size_t m_at = 0;
};

/// The words up to "$end" (not included); false when the text ends first.
bool UntilEnd(Words& words, std::vector<std::string_view>& out)
{
    out.clear();
    for (std::string_view w = words.Next(); !w.empty(); w = words.Next()) {
        if (w == "$end")
            return true;
        out.push_back(w);
    }
    return false;
}

/// "1 ns", "10ps", "100 us" in seconds.
std::optional<double> ParseTimescale(const std::vector<std::string_view>& words)
{
    std::string text;
    for (const auto w : words)
        text += w;
    std::uint64_t number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || ptr == text.data() || number == 0)
        return std::nullopt;
    const std::string_view unit(ptr, static_cast<std::size_t>(text.data() + text.size() - ptr));
    static const std::map<std::string_view, double> units = {{"s", 1.0},   {"ms", 1e-3},  {"us", 1e-6},
                                                             {"ns", 1e-9}, {"ps", 1e-12}, {"fs", 1e-15}};
    const auto it = units.find(unit);
    if (it == units.end())
        return std::nullopt;
    return static_cast<double>(number) * it->second;
}

struct Change
{
    std::uint64_t Time;
    std::uint8_t State; // every wire after the changes at this time
};

} // namespace

std::optional<ImportedCapture> ReadVcd(std::string_view text, const ImportOptions& options,
                                       std::string_view displayPath, std::string* error)
{
    const auto fail = [&](std::string message) -> std::optional<ImportedCapture> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    const auto damaged = [&](std::string_view why) { return fail(DamagedImportText(displayPath, why)); };

    Words words(text);
    std::vector<std::string_view> body;
    double unitSeconds = 1e-9;
    std::vector<std::string> names;
    std::vector<std::string> codes; // the identifier code of each one-bit wire
    std::vector<std::string> scope;
    bool definitions = false;
    while (!definitions) {
        const std::string_view w = words.Next();
        if (w.empty())
            return damaged("chybí $enddefinitions");
        if (w.front() != '$')
            return damaged("nečekané \"" + std::string(w.substr(0, 40)) + "\" v hlavičce");
        if (!UntilEnd(words, body))
            return damaged("chybí $end");
        if (w == "$enddefinitions") {
            definitions = true;
        } else if (w == "$timescale") {
            const auto seconds = ParseTimescale(body);
            if (!seconds)
                return damaged("neplatná $timescale");
            unitSeconds = *seconds;
        } else if (w == "$scope") {
            scope.emplace_back(body.size() >= 2 ? body[1] : "");
        } else if (w == "$upscope") {
            if (!scope.empty())
                scope.pop_back();
        } else if (w == "$var") {
            // type size code reference [index]
            if (body.size() < 4)
                return damaged("neúplná $var");
            if (body[1] != "1")
                continue; // only one-bit wires become lines
            const std::string code(body[2]);
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                continue; // another name of a wire already taken
            std::string name(body[3]);
            for (std::size_t i = 4; i < body.size(); ++i)
                name += body[i];
            codes.push_back(code);
            names.push_back(std::move(name));
        }
    }
    if (names.empty())
        return fail("Soubor \"" + std::string(displayPath) + "\" neobsahuje žádný jednobitový signál.");
    const auto chosen = ChooseImportChannels(names, options.Channels, displayPath, error);
    if (!chosen)
        return std::nullopt;
    std::map<std::string, int, std::less<>> lineOf;
    for (std::size_t line = 0; line < chosen->size(); ++line)
        lineOf[codes[(*chosen)[line]]] = static_cast<int>(line);

    std::vector<Change> changes;
    std::uint8_t state = 0;
    std::optional<std::uint64_t> now;
    bool changedNow = false;
    const auto set = [&](char value, std::string_view code) {
        const auto it = lineOf.find(code);
        if (it == lineOf.end())
            return;
        const auto bit = static_cast<std::uint8_t>(1u << it->second);
        state = static_cast<std::uint8_t>(value == '1' ? state | bit : state & ~bit);
        changedNow = true;
    };
    const auto closeTime = [&] {
        if (now)
            changes.push_back({*now, state});
    };
    for (std::string_view w = words.Next(); !w.empty(); w = words.Next()) {
        switch (w.front()) {
        case '#': {
            std::uint64_t time = 0;
            const auto [ptr, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), time);
            if (ec != std::errc{} || ptr != w.data() + w.size())
                return damaged("neplatný čas \"" + std::string(w.substr(0, 40)) + "\"");
            if (now && time < *now)
                return damaged("čas jde zpět");
            if (now && time == *now)
                break;
            closeTime();
            now = time;
            changedNow = false;
            break;
        }
        case '0':
        case '1':
        case 'x':
        case 'X':
        case 'z':
        case 'Z':
            if (w.size() < 2)
                return damaged("změna bez signálu");
            set(w.front(), w.substr(1));
            break;
        case 'b':
        case 'B':
        case 'r':
        case 'R': {
            const std::string_view code = words.Next();
            if (code.empty())
                return damaged("změna bez signálu");
            // A one-bit wire may be dumped as a vector of one bit.
            if ((w.front() == 'b' || w.front() == 'B') && w.size() >= 2)
                set(w.back(), code);
            break;
        }
        case '$':
            // $dumpvars, $dumpall, $dumpon, $dumpoff hold changes up to their $end; a $comment does not.
            if (w == "$comment") {
                if (!UntilEnd(words, body))
                    return damaged("chybí $end");
            }
            break;
        default:
            return damaged("nečekané \"" + std::string(w.substr(0, 40)) + "\"");
        }
    }
    if (!now) {
        now = 0;
        changedNow = true;
    }
    const bool lastHasChanges = changedNow;
    closeTime();

    const std::uint64_t first = changes.front().Time;
    const std::uint64_t last = changes.back().Time;
    // The period in time units: the user's rate, else the smallest step between two times.
    double step = 0.0;
    if (options.Rate) {
        step = 1.0 / (*options.Rate * unitSeconds);
        if (!std::isfinite(step) || step <= 0.0)
            return fail("Vzorkovací frekvence " + std::to_string(*options.Rate) + " Hz nelze použít.");
    } else {
        // The step that puts every change on a sample: the smallest step between changes when they lie
        // on its grid, a finer one where they do not (sampling at the smallest would shift them).
        std::uint64_t grid = 0;
        for (std::size_t i = 1; i < changes.size(); ++i)
            grid = std::gcd(grid, changes[i].Time - changes[i - 1].Time);
        step = grid == 0 ? 1.0 : static_cast<double>(grid);
    }
    // Samples up to the last time; one more when that time still changes a wire.
    const double span = static_cast<double>(last - first) / step;
    double count = std::floor(span + 1e-9);
    if (lastHasChanges || count < 1.0)
        count += 1.0;
    if (count > static_cast<double>(kMaxBufferSize))
        return fail(TooLongImportText(displayPath, count) + " Zvolte nižší vzorkovací frekvenci.");

    ImportedCapture capture;
    capture.SampleRate = options.Rate ? *options.Rate : 1.0 / (step * unitSeconds);
    for (const std::size_t c : *chosen)
        capture.Names.push_back(names[c]);
    const auto samples = static_cast<std::size_t>(count);
    capture.Samples.resize(samples);
    std::size_t at = 0; // the change in effect
    for (std::size_t k = 0; k < samples; ++k) {
        const double t = static_cast<double>(first) + static_cast<double>(k) * step;
        while (at + 1 < changes.size() && static_cast<double>(changes[at + 1].Time) <= t + 1e-6 * step)
            ++at;
        capture.Samples[k] = changes[at].State;
    }
    return capture;
}

} // namespace pravex
