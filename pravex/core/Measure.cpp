/*
 * Measures the eight lines of a byte-wide capture, where each sample is one byte and bit n is line
 * n. CaptureSamples gives indexed access to the analyzer's sample buffer. MeasureRange sums edges,
 * run widths, periods and high time over a span into ChannelFigures, while PulseAt uses
 * PreviousEdge and NextEdge to find the single pulse around one sample. Widths and periods are
 * counted in samples and become seconds or hertz only when a sample rate is applied, through
 * FormatSeconds, FormatHertz and PulseText. An edge index k always means the bit differs between
 * samples k - 1 and k.
 */
#include <pravex/Measure.h>

#include <text/Utf8.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace pravex {

// The ring start is read as 1-based: a value in 1..size becomes the 0-based offset ringStart - 1,
// and anything else, including any value when size is not positive, gives offset 0. A negative
// size is stored as 0.
CaptureSamples::CaptureSamples(const std::uint8_t* data, std::int64_t size, std::int64_t ringStart)
    : m_data(data), m_size(std::max<std::int64_t>(size, 0)),
      m_offset(ringStart >= 1 && ringStart <= size ? ringStart - 1 : 0)
{}

// The result keeps buffer.data() as its pointer, so it is usable only while that storage stays in
// place.
CaptureSamples CaptureSamples::Of(const Analyzer& analyzer)
{
    const auto& buffer = analyzer.State.SampleBuffer;
    // A buffer shorter than the size it claims (a failed allocation) shows only what it holds.
    const std::int64_t size =
        std::min<std::int64_t>(analyzer.Settings.BufferSize, static_cast<std::int64_t>(buffer.size()));
    return CaptureSamples(buffer.data(), size, analyzer.State.RingStart);
}

// The first value sets both Min and Max, so whatever they held before is ignored.
void WidthFigures::Add(std::int64_t width)
{
    Min = Count == 0 ? width : std::min(Min, width);
    Max = Count == 0 ? width : std::max(Max, width);
    Sum += width;
    ++Count;
}

// Mean of the added widths in samples, empty when none was added; widths 3, 4 and 8 give 5.0.
std::optional<double> WidthFigures::Mean() const
{
    if (Count == 0)
        return std::nullopt;
    return static_cast<double>(Sum) / static_cast<double>(Count);
}

// Mean period in samples turned into hertz: at 1e6 samples per second a mean period of 250 samples
// gives 4000 Hz. The negated comparison also rejects a NaN rate.
std::optional<double> ChannelFigures::Frequency(double sampleRate) const
{
    const auto mean = Period.Mean();
    if (!mean || !(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return std::nullopt;
    return sampleRate / *mean;
}

// Share of samples with the bit high, from 0 to 1; empty for an empty range.
std::optional<double> ChannelFigures::Duty() const
{
    if (Samples <= 0)
        return std::nullopt;
    return static_cast<double>(HighSamples) / static_cast<double>(Samples);
}

// Returns one ChannelFigures per bit with Bit set, with all counts zero when the clamped range is
// empty. With edgeAtFrom a change between from - 1 and from counts as an edge of the range;
// without it the first sample only sets the starting levels.
std::array<ChannelFigures, 8> MeasureRange(const CaptureSamples& samples, std::int64_t from, std::int64_t to,
                                           bool edgeAtFrom)
{
    std::array<ChannelFigures, 8> out;
    for (int bit = 0; bit < 8; ++bit)
        out[static_cast<std::size_t>(bit)].Bit = bit;
    from = std::clamp<std::int64_t>(from, 0, samples.Size());
    // to is clamped after from, so a reversed range collapses to empty instead of being swapped.
    to = std::clamp<std::int64_t>(to, from, samples.Size());
    if (from == to)
        return out;

    // Levels are counted per byte value and split into lines at the end: one increment a sample.
    std::array<std::int64_t, 256> values{};
    // Index of the latest edge per bit inside the range, -1 before the first; lastRising does the
    // same for rising edges only.
    std::array<std::int64_t, 8> lastEdge;
    std::array<std::int64_t, 8> lastRising;
    lastEdge.fill(-1);
    lastRising.fill(-1);
    // The sample before the range, when it is looked at, only tells whether the range starts with an edge.
    const bool lead = edgeAtFrom && from > 0;
    std::uint8_t previous = samples[lead ? from - 1 : from];
    if (!lead)
        ++values[previous];
    for (std::int64_t k = lead ? from : from + 1; k < to; ++k) {
        const std::uint8_t value = samples[k];
        ++values[value];
        // The XOR has one set bit per line that has an edge at k, so unchanged lines cost nothing.
        unsigned changed = static_cast<unsigned>(value ^ previous);
        previous = value;
        while (changed != 0) {
            // Takes the lowest changed bit, and clearing it with changed - 1 visits each edge
            // once: 0b0110 gives bit 1, then bit 2. changed is nonzero here, as ctz requires.
            const int bit = __builtin_ctz(changed);
            changed &= changed - 1;
            auto& f = out[static_cast<std::size_t>(bit)];
            const bool rising = BitSet(value, bit);
            auto& edge = lastEdge[static_cast<std::size_t>(bit)];
            // The run that this edge ends is complete only when an edge inside the range started it.
            if (edge >= 0)
                (rising ? f.Low : f.High).Add(k - edge);
            edge = k;
            if (rising) {
                ++f.Rising;
                auto& last = lastRising[static_cast<std::size_t>(bit)];
                // A period runs from rising edge to rising edge: rises at 20 and 70 add a period
                // of 50.
                if (last >= 0)
                    f.Period.Add(k - last);
                last = k;
            } else {
                ++f.Falling;
            }
        }
    }
    // HighSamples comes from the histogram: a byte value seen n times adds n to every bit it has
    // set, so 0x05 seen 3 times adds 3 to bits 0 and 2.
    for (int bit = 0; bit < 8; ++bit) {
        auto& f = out[static_cast<std::size_t>(bit)];
        // Both branches above count exactly to - from samples into values, so this matches the
        // histogram total.
        f.Samples = to - from;
        for (unsigned v = 0; v < 256; ++v) {
            if (BitSet(static_cast<std::uint8_t>(v), bit))
                f.HighSamples += values[v];
        }
    }
    return out;
}

namespace {

// True when the bit differs between k - 1 and k; every caller keeps k at least 1.
bool EdgeAt(const CaptureSamples& samples, int bit, std::int64_t k)
{
    return BitSet(static_cast<std::uint8_t>(samples[k] ^ samples[k - 1]), bit);
}

} // namespace

// Returns the edge closest to at within [low, high), checking at itself and then one step left and
// right at a time, left before right, so a tie goes to the earlier edge.
std::optional<std::int64_t> NearestEdge(const CaptureSamples& samples, int bit, std::int64_t at, std::int64_t low,
                                        std::int64_t high)
{
    // Edges lie at 1..Size-1, and an edge at k needs k - 1 in the range too.
    low = std::max<std::int64_t>(low, 0) + 1;
    high = std::min(high, samples.Size());
    if (low >= high)
        return std::nullopt;
    // An at outside the range starts the search at its nearest end.
    at = std::clamp(at, low, high - 1);
    for (std::int64_t d = 0;; ++d) {
        const bool leftIn = at - d >= low;
        const bool rightIn = at + d < high;
        if (!leftIn && !rightIn)
            return std::nullopt;
        if (leftIn && EdgeAt(samples, bit, at - d))
            return at - d;
        if (d > 0 && rightIn && EdgeAt(samples, bit, at + d))
            return at + d;
    }
}

std::optional<std::int64_t> NextEdge(const CaptureSamples& samples, int bit, std::int64_t after, std::int64_t limit)
{
    const std::int64_t first = std::max<std::int64_t>(after + 1, 1);
    // Compares before adding, so first + limit cannot overflow for a huge limit; after 9 and limit
    // 5 scan 10 to 14 in a longer capture.
    const std::int64_t end = limit >= samples.Size() - first ? samples.Size() : first + limit;
    for (std::int64_t k = first; k < end; ++k) {
        if (EdgeAt(samples, bit, k))
            return k;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PreviousEdge(const CaptureSamples& samples, int bit, std::int64_t atOrBefore,
                                         std::int64_t limit)
{
    const std::int64_t first = std::min(atOrBefore, samples.Size() - 1);
    // Scans from atOrBefore, clamped to the last sample, down to first - limit but never below 1,
    // so up to limit + 1 indices: atOrBefore 20 and limit 5 scan 20 down to 15. An edge at
    // atOrBefore itself counts.
    const std::int64_t stop = limit >= first ? 0 : first - limit;
    for (std::int64_t k = first; k >= 1 && k >= stop; --k) {
        if (EdgeAt(samples, bit, k))
            return k;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PulseFigures::Width() const
{
    if (!Start || !End)
        return std::nullopt;
    return *End - *Start;
}

// Edges of one bit alternate, so NextLike is the next edge in Start's direction and the difference
// is one full cycle.
std::optional<std::int64_t> PulseFigures::Period() const
{
    if (!Start || !NextLike)
        return std::nullopt;
    return *NextLike - *Start;
}

// Width is the time at the pulse's own level, so a low pulse's high time is the rest of the
// period: a low pulse of width 30 with period 100 gives 0.7.
std::optional<double> PulseFigures::Duty() const
{
    const auto width = Width();
    const auto period = Period();
    if (!width || !period || *period <= 0)
        return std::nullopt;
    const std::int64_t high = High ? *width : *period - *width;
    return static_cast<double>(high) / static_cast<double>(*period);
}

// Start is the edge at or before at, End the first edge after it, and NextLike the edge after End;
// each stays empty when no edge lies within limit samples of where its scan begins. An index
// outside the capture returns the figures untouched.
PulseFigures PulseAt(const CaptureSamples& samples, int bit, std::int64_t at, std::int64_t limit)
{
    PulseFigures pulse;
    if (at < 0 || at >= samples.Size())
        return pulse;
    pulse.High = BitSet(samples[at], bit);
    pulse.Start = PreviousEdge(samples, bit, at, limit);
    pulse.End = NextEdge(samples, bit, at, limit);
    if (pulse.End)
        pulse.NextLike = NextEdge(samples, bit, *pulse.End, limit);
    return pulse;
}

namespace {

// Scale is how many seconds or hertz one unit stands for.
struct Unit
{
    double Scale;
    const char* Name;
};

/// The value in the first unit whose three-decimal figure stays below 1000 ("1000 ns" reads "1 us").
std::string InUnits(double value, const Unit* units, std::size_t count)
{
    // The unit is picked by magnitude, but the signed value is printed.
    const double magnitude = std::fabs(value);
    // The last unit is never tested and takes whatever the others reject; 2.5e-6 s fails ps and
    // ns, and in us gives 2500 thousandths, so it prints 2.5 with three decimals in us.
    for (std::size_t u = 0; u + 1 < count; ++u) {
        if (RoundHalfEven(magnitude / units[u].Scale * 1000.0) < 1000000)
            return FormatReal(value / units[u].Scale, 3) + " " + units[u].Name;
    }
    return FormatReal(value / units[count - 1].Scale, 3) + " " + units[count - 1].Name;
}

} // namespace

std::string FormatSeconds(double seconds)
{
    // At the rates of today's devices a sample lasts nanoseconds or less: microseconds with three decimals
    // would read "0.001 us" for both one and two samples. Zero keeps the unit it always had.
    static constexpr Unit kUnits[] = {{1e-12, "ps"}, {1e-9, "ns"}, {1e-6, "us"}, {1e-3, "ms"}, {1.0, "s"}};
    if (seconds == 0.0)
        return "0 us";
    return InUnits(seconds, kUnits, std::size(kUnits));
}

// There is no zero case here: zero passes the first test and prints in Hz.
std::string FormatHertz(double hertz)
{
    static constexpr Unit kUnits[] = {{1.0, "Hz"}, {1e3, "kHz"}, {1e6, "MHz"}, {1e9, "GHz"}};
    return InUnits(hertz, kUnits, std::size(kUnits));
}

// Each figure reads "?" when the pulse lacks the edges it needs or the rate is not a positive
// finite number; duty needs no rate. Frequency is rate over period, so 1e6 samples per second and
// a 250-sample period give 4 kHz.
std::string PulseText(const PulseFigures& pulse, double sampleRate)
{
    const bool rate = sampleRate > 0.0 && std::isfinite(sampleRate);
    const auto width = pulse.Width();
    const auto period = pulse.Period();
    const auto duty = pulse.Duty();
    std::string text = pulse.High ? "H " : "L ";
    text += "šířka " + (width && rate ? FormatSeconds(static_cast<double>(*width) / sampleRate) : std::string("?"));
    text += ", perioda " + (period && rate ? FormatSeconds(static_cast<double>(*period) / sampleRate) : "?");
    text += ", f " + (period && rate ? FormatHertz(sampleRate / static_cast<double>(*period)) : "?");
    text += ", střída " + (duty ? FormatReal(*duty * 100.0, 1) + " %" : "?");
    return text;
}

// A name set on the graph line wins once made valid UTF-8; an empty one falls back to the default
// name for the input mode.
std::string ReportedName(const TGraph& graph, InputMode lines, int bit)
{
    std::string name = text::ToValidUtf8(graph.Lines[static_cast<std::size_t>(bit)].Name);
    if (!name.empty())
        return name;
    return lines == InputMode::DataLines ? DataLineName(bit) : std::string(StatusLineName(bit));
}

} // namespace pravex
