#include <pravex/EdgeSearch.h>

#include <algorithm>

namespace pravex {

namespace {

bool Level(const Analyzer& analyzer, int bit, std::int64_t k)
{
    const std::int64_t size = analyzer.Settings.BufferSize;
    const std::uint8_t* data = analyzer.State.SampleBuffer.data();
    return BitSet(data[PhysicalIndex(k, analyzer.State.RingStart, size) - 1], bit);
}

/// Samples the buffer can be read at: BufferSize, held to what the buffer holds.
std::int64_t Samples(const Analyzer& analyzer)
{
    const auto held = static_cast<std::int64_t>(analyzer.State.SampleBuffer.size());
    const std::int64_t ring = analyzer.State.RingStart;
    const std::int64_t size = analyzer.Settings.BufferSize;
    // A ring start or size that the buffer cannot back leaves nothing to search.
    if (size < 2 || size > held || ring < 1 || ring > size)
        return 0;
    return size;
}

} // namespace

std::optional<std::int64_t> NextEdge(const Analyzer& analyzer, int bit, std::int64_t from)
{
    const std::int64_t size = Samples(analyzer);
    for (std::int64_t k = std::max<std::int64_t>(from + 1, 2); k <= size; ++k) {
        if (Level(analyzer, bit, k) != Level(analyzer, bit, k - 1))
            return k;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PreviousEdge(const Analyzer& analyzer, int bit, std::int64_t from)
{
    const std::int64_t size = Samples(analyzer);
    for (std::int64_t k = std::min(from - 1, size); k >= 2; --k) {
        if (Level(analyzer, bit, k) != Level(analyzer, bit, k - 1))
            return k;
    }
    return std::nullopt;
}

} // namespace pravex
