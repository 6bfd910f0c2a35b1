#include <rastrel/TraceGeometry.h>

namespace rastrel {

int TraceGeometry::TraceX(std::int64_t j, std::int32_t length) const
{
    if (length <= 0) {
        return 61;
    }
    // Floating point in this order (width / length first), truncated: edges land on the same
    // columns whichever path draws them, which the incremental erase relies on.
    const double width = static_cast<float>(W - 81);
    return static_cast<int>(width / length * static_cast<double>(j) + 61);
}

int TraceGeometry::MarkX(std::int32_t k, std::int32_t start, std::int32_t length) const
{
    if (length <= 0) {
        return 60;
    }
    return static_cast<int>((std::int64_t{k} - start) * (W - 81) / length + 60);
}

std::optional<std::int32_t> TraceGeometry::SampleAtX(int x, std::int32_t position, std::int32_t pageStep) const
{
    if (x <= 60 || W <= 81) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::int64_t{x - 60} * pageStep / (W - 81) + position);
}

} // namespace rastrel
