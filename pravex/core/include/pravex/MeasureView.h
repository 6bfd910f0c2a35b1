#pragma once

#include <pravex/Measure.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// One line of the "Měření" panel, in the read-outs' units; "-" where a figure has no value.
struct MeasureRow
{
    int Bit = 0;
    std::string Name;
    std::string Rising;
    std::string Falling;
    /// "min / max / mean" of the complete high runs, the low runs and the periods.
    std::string High;
    std::string Low;
    std::string Period;
    std::string Frequency;
    std::string Duty;
    bool operator==(const MeasureRow&) const = default;
};

/// The samples the panel measures, 0-based [first, end): from the earlier cursor's sample to the later
/// one's (both included) when both cursors are shown, else the whole capture. An edge on the earlier
/// cursor (its sample differs from the one before) is measured too.
struct SampleSpan
{
    std::int64_t First = 0;
    std::int64_t End = 0;
    bool operator==(const SampleSpan&) const = default;
};
SampleSpan PanelSpan(const Analyzer& analyzer, const PlotView& view);

/// The panel's rows: every shown line (d7..d0, or Busy..Err) over the span.
std::vector<MeasureRow> MeasureRows(const Analyzer& analyzer, const SampleSpan& span);

/// The line whose band holds plot row y (from the last paint's band geometry), or nullopt outside the
/// shown bands.
std::optional<int> LineAtRow(const Analyzer& analyzer, const PlotView& view, int y);

/// The read-out of the pulse under the mouse at plot column x and row y ("d0: H šířka ..."), or nullopt
/// off the traces or the capture.
std::optional<std::string> HoverText(const Analyzer& analyzer, const PlotView& view, int x, int y);

/// Where a cursor placed with Shift at (x, y) goes: the edge of the line under the mouse nearest to the
/// middle of column x, searched outwards from there within the view, as the logical sample that starts the
/// new level (the cursor then stands on the edge itself, however many samples a column covers). Nullopt,
/// so the cursor goes to x, when the line has no edge in view or the mouse is on no line.
std::optional<std::int32_t> SnapSample(const Analyzer& analyzer, const PlotView& view, int x, int y);

} // namespace pravex
