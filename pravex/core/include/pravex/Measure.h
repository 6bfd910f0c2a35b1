#pragma once

#include <pravex/unit4all.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pravex {

/// The samples of a capture in time order: index 0 is the oldest sample (the one at the ring start).
class CaptureSamples
{
public:
    /// `ringStart` is the 1-based physical index of the oldest sample, as in AnalyzerState.
    CaptureSamples(const std::uint8_t* data, std::int64_t size, std::int64_t ringStart);
    /// The capture held by the analyzer (no copy); samples past the allocated buffer read as 0.
    static CaptureSamples Of(const Analyzer& analyzer);

    std::int64_t Size() const { return m_size; }
    std::uint8_t operator[](std::int64_t k) const
    {
        std::int64_t p = k + m_offset;
        if (p >= m_size)
            p -= m_size;
        return m_data[p];
    }

private:
    const std::uint8_t* m_data;
    std::int64_t m_size;
    std::int64_t m_offset; // physical 0-based index of sample 0
};

/// Widths of complete runs (or periods) in samples.
struct WidthFigures
{
    std::int64_t Count = 0;
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    std::int64_t Sum = 0;

    void Add(std::int64_t width);
    /// The mean in samples; nullopt without a width.
    std::optional<double> Mean() const;
};

/// What one line does in a range of samples. An edge at sample k means sample k differs from sample
/// k - 1, both inside the range; a high (low) width is a complete high (low) run between two edges of
/// the range; a period is the distance between two successive rising edges.
struct ChannelFigures
{
    int Bit = 0;
    std::int64_t Rising = 0;
    std::int64_t Falling = 0;
    WidthFigures High;
    WidthFigures Low;
    WidthFigures Period;
    /// Samples of the range at 1, and all samples of the range.
    std::int64_t HighSamples = 0;
    std::int64_t Samples = 0;

    /// 1 / mean period in Hz; nullopt without a period or a usable rate.
    std::optional<double> Frequency(double sampleRate) const;
    /// High samples / samples of the range; nullopt for an empty range.
    std::optional<double> Duty() const;
};

/// The figures of all eight lines over samples [from, to) (clamped to the capture), in one pass. With
/// `edgeAtFrom` the change from sample from - 1 to sample from is an edge of the range too: a cursor on an
/// edge holds the first sample of the new level, and the edge under it belongs to the measurement.
std::array<ChannelFigures, 8> MeasureRange(const CaptureSamples& samples, std::int64_t from, std::int64_t to,
                                           bool edgeAtFrom = false);

/// The edge of line `bit` nearest to sample `at`, looking outwards from it no further than samples
/// [low, high) (clamped to the capture): an edge at k means sample k differs from sample k - 1. Of two
/// edges at the same distance the earlier wins. Nullopt when the range holds none.
std::optional<std::int64_t> NearestEdge(const CaptureSamples& samples, int bit, std::int64_t at, std::int64_t low,
                                        std::int64_t high);

/// The next edge of line `bit` after sample `after` (at most `limit` samples on), or nullopt.
std::optional<std::int64_t> NextEdge(const CaptureSamples& samples, int bit, std::int64_t after,
                                     std::int64_t limit = std::numeric_limits<std::int64_t>::max());
/// The last edge of line `bit` at or before sample `atOrBefore` (at most `limit` samples back), or nullopt.
std::optional<std::int64_t> PreviousEdge(const CaptureSamples& samples, int bit, std::int64_t atOrBefore,
                                         std::int64_t limit = std::numeric_limits<std::int64_t>::max());

/// The pulse (run of one level) of a line that holds a sample, and the period it starts: the run
/// lies in [Start, End), Start and End being edges; NextLike is the next edge of the same direction as
/// Start. A figure whose edges are not all in the capture is nullopt.
struct PulseFigures
{
    bool High = false;
    std::optional<std::int64_t> Start;
    std::optional<std::int64_t> End;
    std::optional<std::int64_t> NextLike;

    std::optional<std::int64_t> Width() const;
    std::optional<std::int64_t> Period() const;
    /// High part of the period / period.
    std::optional<double> Duty() const;
};

/// The pulse of line `bit` under sample `at`; the edge searches go no further than `limit` samples.
PulseFigures PulseAt(const CaptureSamples& samples, int bit, std::int64_t at,
                     std::int64_t limit = std::numeric_limits<std::int64_t>::max());

/// A time in the read-outs' units, three decimals: "ps" below a nanosecond, "ns" below a microsecond, "us"
/// below a millisecond (and for 0), "ms" below a second, else "s".
std::string FormatSeconds(double seconds);
/// A frequency in the read-outs' units: "Hz", "kHz" from 1000 Hz, "MHz" from a million, "GHz" from a
/// thousand million.
std::string FormatHertz(double hertz);

/// The hover read-out of a pulse at `sampleRate`: "šířka ... perioda ... f ... střída ... %", the parts
/// whose edges lie outside the capture as "?".
std::string PulseText(const PulseFigures& pulse, double sampleRate);

/// The name a line is reported by: the channel's name, or the line's own (d0..d7, Err..Busy) without one.
std::string ReportedName(const TGraph& graph, InputMode lines, int bit);

} // namespace pravex
