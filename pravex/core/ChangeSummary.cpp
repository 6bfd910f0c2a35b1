/*
 * Keeps a copy of the capture samples plus a pyramid of Span summaries over them, so ChangesIn can
 * report which bits toggle across a sample range without scanning every sample. Follow rebuilds
 * through Build only when the analyzer's capture serial, buffer pointer, sample count or ring
 * start differ from the values cached at the last build.
 */
#include <pravex/ChangeSummary.h>

#include <algorithm>

namespace pravex {

void ChangeSummary::Build(const CaptureSamples& samples)
{
    m_samples = samples;
    m_levels.clear();
    // One Span per whole block of kBlock samples; a trailing partial block gets no Span and is
    // read sample by sample in ChangesIn.
    std::vector<Span> level(static_cast<std::size_t>(samples.Size() / kBlock));
    for (std::size_t i = 0; i < level.size(); ++i) {
        Span span;
        const std::int64_t first = static_cast<std::int64_t>(i) * kBlock;
        for (std::int64_t k = first; k < first + kBlock; ++k)
            span.Add(samples[k]);
        level[i] = span;
    }
    m_levels.push_back(std::move(level));
    // Pairs merge upward, halving each level, and an odd last span is dropped, so 5 spans give 2,
    // then 1, and building stops.
    while (m_levels.back().size() >= 2) {
        const std::vector<Span>& below = m_levels.back();
        std::vector<Span> above(below.size() / 2);
        for (std::size_t i = 0; i < above.size(); ++i) {
            above[i] = below[2 * i];
            above[i].Add(below[2 * i + 1]);
        }
        m_levels.push_back(std::move(above));
    }
    m_built = true;
}

void ChangeSummary::Follow(const Analyzer& analyzer)
{
    const CaptureSamples samples = CaptureSamples::Of(analyzer);
    const auto& state = analyzer.State;
    if (m_built && m_serial == state.CaptureSerial && m_data == state.SampleBuffer.data() && m_size == samples.Size() &&
        m_ringStart == state.RingStart)
        return;
    Build(samples);
    m_serial = state.CaptureSerial;
    m_data = state.SampleBuffer.data();
    m_size = samples.Size();
    m_ringStart = state.RingStart;
}

std::uint8_t ChangeSummary::ChangesIn(std::int64_t first, std::int64_t last) const
{
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, m_samples.Size() - 1);
    if (first >= last)
        return 0;
    Span span;
    std::int64_t k = first;
    // The samples before the first whole block, then the largest blocks that fit, then the rest.
    const std::int64_t blocksEnd = static_cast<std::int64_t>(m_levels.empty() ? 0 : m_levels[0].size()) * kBlock;
    for (; k <= last && (k % kBlock != 0 || k >= blocksEnd); ++k)
        span.Add(m_samples[k]);
    while (k + kBlock - 1 <= last && k < blocksEnd) {
        std::size_t level = 0;
        std::int64_t index = k / kBlock;
        // Climb while this block starts an even-indexed span that exists on the next level and
        // whose whole width still ends at or before last.
        while (level + 1 < m_levels.size() && index % 2 == 0 &&
               static_cast<std::size_t>(index / 2) < m_levels[level + 1].size() &&
               k + (kBlock << (level + 1)) - 1 <= last) {
            ++level;
            index /= 2;
        }
        span.Add(m_levels[level][static_cast<std::size_t>(index)]);
        k += kBlock << level;
    }
    for (; k <= last; ++k)
        span.Add(m_samples[k]);
    // Bits set in some sample and clear in another: Or 0b11 with And 0b01 gives 0b10.
    return static_cast<std::uint8_t>(span.Or & ~span.And);
}

} // namespace pravex
