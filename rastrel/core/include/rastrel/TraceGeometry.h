#pragma once

#include <cstdint>
#include <optional>

namespace rastrel {

/// Layout of the trace area, worked out from the window's outer width W and height H (frame,
/// caption and menu bar included) at every drawing step. Coordinates are client coordinates.
struct TraceGeometry
{
    int W = 0;
    int H = 0;

    /// Height of one channel's lane; channel 1 (bit 0) is the top lane, starting at y = 10.
    int LaneHeight() const { return (H - 190) / 8; }
    int Margin() const { return LaneHeight() / 10; }
    int Swing() const { return LaneHeight() - 2 * Margin(); }

    /// y of bit n at level v (0 or 1); a set bit is drawn high.
    int LevelY(int n, int v) const { return (n + 1) * LaneHeight() + 10 - Margin() - v * Swing(); }

    /// x of the sample at offset j within a view of `length` samples.
    int TraceX(std::int64_t j, std::int32_t length) const;

    /// x of mark k in the view (start, length); note the origin 60, one left of the traces.
    int MarkX(std::int32_t k, std::int32_t start, std::int32_t length) const;

    /// The sample under a mouse release at x, or nothing where the mouse sets no mark (left of the
    /// separator, or a window too narrow to map x at all).
    std::optional<std::int32_t> SampleAtX(int x, std::int32_t position, std::int32_t pageStep) const;
};

} // namespace rastrel
