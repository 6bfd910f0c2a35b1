#pragma once

#include <pravex/ChangeSummary.h>
#include <pravex/TracePaint.h>
#include <pravex/ZoomAndShift.h>

#include <cstdint>
#include <vector>

namespace pravex {

/// Rows of the overview strip, of the gap between it and the plot above, and of the margin below it that
/// stays clear for the axis unit's label (xlabel), which reaches up into the plot's last rows.
inline constexpr int kOverviewHeight = 18;
inline constexpr int kOverviewGap = 3;
inline constexpr int kOverviewMargin = 4;

/// The layout with the overview strip under the plot (and under the annotation rows, when shown): the plot
/// gives the strip its lower part, and the strip spans the trace columns (31..PlotRight), so nothing else
/// of the window moves.
FormLayout WithOverview(FormLayout layout);

/// Strip columns (0-based, inclusive) of a strip `width` columns wide showing the whole capture.
struct StripSpan
{
    int First = 0;
    int Last = 0;
    bool operator==(const StripSpan&) const = default;
};

/// The columns that the view covers, clipped to the capture; at least one column, so a view of a few
/// samples in a long capture still shows where it is.
StripSpan ViewInStrip(std::int32_t viewFirst, std::int32_t viewLast, std::int32_t bufferSize, int width);

/// The logical sample in the middle of strip column x (x clamped to the strip).
std::int64_t SampleAtStrip(int x, std::int32_t bufferSize, int width);

/// A click (or drag) on strip column x: a view of the same width centred on the sample there, kept
/// inside the capture (a view as wide as the capture or wider stays where it is).
ZoomView StripClick(const ZoomView& view, int x, std::int32_t bufferSize, int width);

/// For each strip column, the lines that change among its samples (bit n for line n).
std::vector<std::uint8_t> StripActivity(const ChangeSummary& changes, std::int32_t bufferSize, int width);

} // namespace pravex
