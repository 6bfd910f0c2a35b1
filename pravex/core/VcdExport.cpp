#include <pravex/VcdExport.h>

#include <platform/AtomicFile.h>
#include <text/Utf8.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <vector>

namespace pravex {

namespace {

/// ASCII letters of the Latin-1 and Latin Extended-A letters (U+00C0..U+017F), the accents dropped.
constexpr std::string_view kLatinLetters = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo_ouuuuyty"
                                           "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
                                           "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

/// The channel's name as one printable-ASCII VCD token (readers refuse other bytes in a name):
/// accented letters lose the accent, blanks, "$" (which would start a keyword such as "$end") and
/// every other character become "_"; an empty name gives the line's own name.
std::string WireName(const TChannel& channel, std::string fallback)
{
    if (channel.Name.empty())
        return fallback;
    std::string name;
    for (const char32_t c : text::DecodeUtf8(channel.Name)) {
        if (c > U' ' && c < 0x7F && c != U'$')
            name += static_cast<char>(c);
        else if (c >= 0xC0 && c < 0xC0 + kLatinLetters.size())
            name += kLatinLetters[c - 0xC0];
        else
            name += '_';
    }
    return name;
}

/// The wire names of the shown lines, made unique by a suffix ("_2", "_3", ...) in line order.
std::array<std::string, 8> WireNames(const TGraph& graph, InputMode lines, int firstBit)
{
    std::array<std::string, 8> names;
    std::set<std::string> taken;
    for (int bit = firstBit; bit < 8; ++bit) {
        const std::string line = lines == InputMode::DataLines ? DataLineName(bit) : std::string(StatusLineName(bit));
        const std::string base = WireName(graph.Lines[static_cast<std::size_t>(bit)], line);
        std::string name = base;
        for (int n = 2; taken.count(name) != 0; ++n)
            name = base + "_" + std::to_string(n);
        taken.insert(name);
        names[static_cast<std::size_t>(bit)] = name;
    }
    return names;
}

/// A "$comment" giving the channel's own name when the wire had to be named otherwise. Readers refuse
/// any byte outside ASCII anywhere in the file, so the name is written in ASCII: characters beyond it
/// as \uXXXX, a backslash as \\, and a "$" that would start a keyword (and end the comment) as \u0024;
/// blanks and control characters become single blanks.
std::string OriginalNameComment(const std::string& original, const std::string& wire)
{
    std::string name;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            name += (name.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char32_t c : text::DecodeUtf8(original)) {
        char escaped[16];
        if (c <= U' ' || c == 0x7F) {
            flush();
        } else if (c == U'\\') {
            word += "\\\\";
        } else if (c > 0x7F || (c == U'$' && word.empty())) {
            std::snprintf(escaped, sizeof escaped, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
            word += escaped;
        } else {
            word += static_cast<char>(c);
        }
    }
    flush();
    if (name.empty() || name == wire)
        return {};
    return "$comment " + wire + ": " + name + " $end\n";
}

/// Buffered output that keeps the first write error. Callers reserve room before writing.
class Output
{
public:
    static constexpr std::size_t kCapacity = 1 << 20;
    explicit Output(platform::AtomicFile& file) : m_file(file), m_buffer(kCapacity) {}
    /// A pointer with room for `bytes` more bytes; Advance() says how many were used.
    char* Reserve(std::size_t bytes)
    {
        if (m_used + bytes > kCapacity)
            Flush();
        return m_buffer.data() + m_used;
    }
    void Advance(std::size_t bytes) { m_used += bytes; }
    void Put(std::string_view text)
    {
        if (text.size() > kCapacity) {
            Flush();
            Write(text.data(), text.size());
            return;
        }
        std::memcpy(Reserve(text.size()), text.data(), text.size());
        Advance(text.size());
    }
    void Time(std::int64_t t)
    {
        char* p = Reserve(24);
        char* start = p;
        *p++ = '#';
        p = std::to_chars(p, p + 21, t).ptr;
        *p++ = '\n';
        Advance(static_cast<std::size_t>(p - start));
    }
    bool Flush()
    {
        Write(m_buffer.data(), m_used);
        m_used = 0;
        return m_ok;
    }

private:
    void Write(const char* data, std::size_t size)
    {
        if (size > 0 && m_ok)
            m_ok = m_file.Write(std::string_view(data, size));
    }

    platform::AtomicFile& m_file;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

} // namespace

std::int64_t VcdTimescale::TimeOf(std::int64_t sample) const
{
    if (Exact)
        return sample * static_cast<std::int64_t>(UnitsPerSample);
    return RoundHalfEven(static_cast<double>(sample) * UnitsPerSample);
}

VcdTimescale ChooseVcdTimescale(double sampleRate, std::int64_t samples)
{
    static constexpr std::array<const char*, 6> prefixes{"s", "ms", "us", "ns", "ps", "fs"};
    static constexpr std::array<int, 3> multipliers{100, 10, 1};
    const double period = sampleRate > 0.0 && std::isfinite(sampleRate) ? 1.0 / sampleRate : 1.0;
    // The last timestamp (the end of the capture) must fit a signed 64-bit time, with room to spare
    // for the rounding of the double.
    const double latest = static_cast<double>(std::max<std::int64_t>(samples, 1));
    constexpr double limit = 9.0e18;

    struct Candidate
    {
        std::string Unit;
        double Seconds;
    };
    std::vector<Candidate> units{{"1 s", 1.0}};
    for (std::size_t p = 1; p < prefixes.size(); ++p) {
        for (int m : multipliers)
            units.push_back({std::to_string(m) + " " + prefixes[p], m * std::pow(10.0, -3.0 * static_cast<double>(p))});
    }
    // Whole means whole up to the rounding error of the division, not up to a fraction of a unit:
    // a looser test takes a period such as 999.89 us for a whole number of femtoseconds.
    // A reader makes one of its samples per unit, so no more than about a thousand units a sample.
    for (const auto& unit : units) {
        const double q = period / unit.Seconds;
        const double whole = std::round(q);
        if (whole >= 1.0 && whole <= kMaxUnitsPerSample && whole * latest <= limit &&
            std::fabs(q - whole) <= 1e-9 + 4e-15 * q)
            return {unit.Unit, unit.Seconds, whole, true};
    }
    for (const auto& unit : units) {
        const double q = period / unit.Seconds;
        if (q >= kMaxUnitsPerSample / 10.0 && q * latest <= limit)
            return {unit.Unit, unit.Seconds, q, false};
    }
    // A period so long that even seconds give more units, or one so short that femtoseconds give fewer.
    if (period >= 1.0)
        return {units.front().Unit, units.front().Seconds, period, false};
    return {units.back().Unit, units.back().Seconds, period / units.back().Seconds, false};
}

namespace {

bool WriteVcdTo(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error)
{
    // Written beside the target and renamed over it: a failed export keeps the earlier file.
    platform::AtomicFile file(path);
    if (!file.Open()) {
        if (error)
            *error = path.string() + ": " + std::strerror(file.Error());
        return false;
    }
    const auto& state = analyzer.State;
    const std::int64_t size = analyzer.Settings.BufferSize;
    const VcdTimescale scale = ChooseVcdTimescale(state.SampleRate, size);

    const int firstBit = lines == InputMode::DataLines ? 0 : 3;
    std::uint8_t shown = 0;
    Output out(file);
    out.Put("$version pravex $end\n$timescale " + scale.Unit + " $end\n$scope module pravex $end\n");
    const std::array<std::string, 8> names = WireNames(state.Graph, lines, firstBit);
    for (int bit = firstBit; bit < 8; ++bit) {
        shown = static_cast<std::uint8_t>(shown | (1u << bit));
        out.Put("$var wire 1 ");
        out.Put(std::string(1, static_cast<char>('!' + bit)));
        out.Put(" " + names[static_cast<std::size_t>(bit)] + " $end\n");
        out.Put(OriginalNameComment(state.Graph.Lines[static_cast<std::size_t>(bit)].Name,
                                    names[static_cast<std::size_t>(bit)]));
    }
    out.Put("$upscope $end\n$enddefinitions $end\n");

    // One "<level><id>\n" line for each line in `bits`.
    const auto put = [&](std::uint8_t value, std::uint8_t bits) {
        char* p = out.Reserve(24);
        char* start = p;
        for (int bit = firstBit; bit < 8; ++bit) {
            if (BitSet(bits, bit)) {
                *p++ = BitSet(value, bit) ? '1' : '0';
                *p++ = static_cast<char>('!' + bit);
                *p++ = '\n';
            }
        }
        out.Advance(static_cast<std::size_t>(p - start));
    };
    const std::uint8_t* data = state.SampleBuffer.data();
    const std::int64_t held = static_cast<std::int64_t>(state.SampleBuffer.size());
    const std::int64_t ring = state.RingStart >= 1 && state.RingStart <= size ? state.RingStart : 1;
    std::uint8_t previous = 0;
    for (std::int64_t k = 1; k <= size; ++k) {
        const std::int64_t p = PhysicalIndex(k, ring, size);
        const std::uint8_t value = p <= held ? data[p - 1] : 0;
        if (k == 1) {
            out.Put("#0\n$dumpvars\n");
            put(value, shown);
            out.Put("$end\n");
        } else if (const auto changed = static_cast<std::uint8_t>((value ^ previous) & shown); changed != 0) {
            out.Time(scale.TimeOf(k - 1));
            put(value, changed);
        }
        previous = value;
    }
    // A last timestamp at the end of the capture, so that readers keep the last level for its sample.
    out.Time(scale.TimeOf(size));
    if (!out.Flush() || !file.Commit()) {
        if (error)
            *error = path.string() + ": " + std::strerror(file.Error());
        return false;
    }
    return true;
}

} // namespace

bool WriteVcd(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error)
{
    try {
        return WriteVcdTo(analyzer, lines, path, error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "Málo paměti pro alokaci bufferu!";
        return false;
    }
}

} // namespace pravex
