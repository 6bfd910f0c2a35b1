#pragma once

#include <pravex/Measure.h>
#include <pravex/unit4all.h>

#include <cstdint>
#include <vector>

namespace pravex {

/// Which lines change inside a span of a capture, answered from a pyramid of per-block levels (the
/// OR and the AND of every block's samples), so that a question costs the same for any span: at
/// most two partial blocks of samples and two blocks a level.
class ChangeSummary
{
public:
    /// Samples a block of the lowest level.
    static constexpr std::int64_t kBlock = 32;

    /// Summarises the capture (one pass over its samples).
    void Build(const CaptureSamples& samples);
    /// Builds again when the analyzer holds another capture than the one summarised (CaptureSerial).
    void Follow(const Analyzer& analyzer);

    /// Bit n set when line n takes both levels within samples [first, last] (0-based, inclusive,
    /// clamped to the capture).
    std::uint8_t ChangesIn(std::int64_t first, std::int64_t last) const;

private:
    struct Span
    {
        std::uint8_t Or = 0;
        std::uint8_t And = 0xFF;
        void Add(std::uint8_t value)
        {
            Or = static_cast<std::uint8_t>(Or | value);
            And = static_cast<std::uint8_t>(And & value);
        }
        void Add(Span other)
        {
            Or = static_cast<std::uint8_t>(Or | other.Or);
            And = static_cast<std::uint8_t>(And & other.And);
        }
    };

    CaptureSamples m_samples{nullptr, 0, 1};
    /// m_levels[L][i] covers samples [i * kBlock << L, (i + 1) * kBlock << L); only whole blocks.
    std::vector<std::vector<Span>> m_levels;
    bool m_built = false;
    std::uint64_t m_serial = 0;
    const std::uint8_t* m_data = nullptr;
    std::int64_t m_size = -1;
    std::int32_t m_ringStart = 0;
};

} // namespace pravex
