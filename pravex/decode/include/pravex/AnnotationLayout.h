#pragma once

#include <pravex/DecodeResult.h>
#include <pravex/unit4all.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

/// The row of each annotation (an index into DecodeResult::Rows), Rows.size() for one in no row.
std::vector<std::uint32_t> AnnotationRowIndices(const DecodeResult& result);

/// The annotations of a decoding result by row, each row sorted by start, built once per result so that
/// a paint finds what is in view by binary search: its cost follows the columns and the visible items,
/// not the total held.
class AnnotationIndex
{
public:
    struct Entry
    {
        std::uint64_t Start = 0;
        std::uint64_t End = 0;
        std::uint32_t Annotation = 0; ///< index into DecodeResult::Annotations
    };

    AnnotationIndex() = default;
    explicit AnnotationIndex(std::shared_ptr<const DecodeResult> result);

    const std::shared_ptr<const DecodeResult>& Result() const { return m_result; }
    std::size_t RowCount() const { return m_rows.size(); }
    /// The rows that hold any annotation: the ones shown (a decoder's rows that stay empty take no room).
    const std::vector<std::size_t>& ShownRows() const { return m_shownRows; }
    /// The row of an annotation (an index into DecodeResult::Rows), or RowCount() for one in no row.
    std::size_t RowOf(std::size_t annotation) const { return m_rowOf[annotation]; }

    /// The entries of a row that overlap the 0-based samples [from, to), in order of start.
    std::span<const Entry> Overlapping(std::size_t row, std::uint64_t from, std::uint64_t to) const;
    /// The first entry of the row after `after` (an index into the row, as `Overlapping` counts from the
    /// row's first entry) from which on some entry ends at or past `end`; those between end before it.
    std::size_t FirstReaching(std::size_t row, std::size_t after, std::uint64_t end) const;
    /// The index within its row of an entry of a span that Overlapping gave.
    std::size_t IndexInRow(std::size_t row, const Entry& entry) const
    {
        return static_cast<std::size_t>(&entry - m_rows[row].Entries.data());
    }

private:
    struct Row
    {
        std::vector<Entry> Entries;
        /// The greatest End of the entries up to each one: rises monotonically, so the first entry that may
        /// reach into a span is found by binary search even where long annotations overlap short ones.
        std::vector<std::uint64_t> ReachedEnd;
    };
    std::shared_ptr<const DecodeResult> m_result;
    std::vector<Row> m_rows;
    std::vector<std::size_t> m_rowOf;
    std::vector<std::size_t> m_shownRows;
};

/// The plot's mapping of samples to columns in one paint (as SampleToX has it).
struct AnnotationView
{
    /// The logical (1-based) sample position at column Left.
    double FirstPosition = 1.0;
    double SamplesPerColumn = 1.0;
    /// The first and last trace column.
    std::int32_t Left = 31;
    std::int32_t Right = 31;
};

/// The view of the plot's current state.
AnnotationView AnnotationViewOf(const AnalyzerState& state);

/// One box of a row: the columns it covers (both included, clipped to the view), the longest of its texts
/// that fits, or none (a coloured box only).
struct AnnotationBox
{
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::string Text;
    /// Picks the colour: the annotation class (of the first annotation in a merged box).
    int ColorIndex = 0;
    /// The first annotation in the box and how many it holds (more than one: merged, never with a text).
    std::uint32_t Annotation = 0;
    std::uint32_t Count = 1;
    bool operator==(const AnnotationBox&) const = default;
};

struct AnnotationRowLayout
{
    /// Index into DecodeResult::Rows.
    std::size_t Row = 0;
    std::string Label;
    std::vector<AnnotationBox> Boxes;
};

/// Room left for the text inside a box, in pixels each side.
inline constexpr int kAnnotationTextPadding = 3;

/// The shown rows for the view, in their order, each with its boxes in order of start. Annotations within one column
/// that touch the box before them (itself that narrow) merge into it, and so do the ones that lie within its columns,
/// so a zoomed-out dense row gives a box per run, not per item, and costs a binary search per box. `textWidth` measures
/// a text in pixels.
std::vector<AnnotationRowLayout> LayoutAnnotationRows(const AnnotationIndex& index, const AnnotationView& view,
                                                      const std::function<int(std::string_view)>& textWidth);

} // namespace pravex
