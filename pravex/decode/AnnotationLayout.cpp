#include <pravex/AnnotationLayout.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace pravex {

std::vector<std::uint32_t> AnnotationRowIndices(const DecodeResult& result)
{
    std::map<std::pair<std::uint32_t, std::string_view>, std::uint32_t> ids;
    for (std::size_t i = 0; i < result.Rows.size(); ++i)
        ids.emplace(std::pair<std::uint32_t, std::string_view>(result.Rows[i].Instance, result.Rows[i].Row),
                    static_cast<std::uint32_t>(i));
    const auto none = static_cast<std::uint32_t>(result.Rows.size());
    // The row of each kind of annotation, then of each annotation by its kind.
    std::vector<std::uint32_t> rowOfKind;
    for (const AnnotationList::Kind& kind : result.Annotations.Kinds()) {
        const auto it = ids.find({kind.Instance, kind.Row});
        rowOfKind.push_back(it == ids.end() ? none : it->second);
    }
    std::vector<std::uint32_t> rows;
    rows.reserve(result.Annotations.size());
    for (std::size_t i = 0; i < result.Annotations.size(); ++i)
        rows.push_back(rowOfKind[result.Annotations[i].Kind]);
    return rows;
}

AnnotationIndex::AnnotationIndex(std::shared_ptr<const DecodeResult> result) : m_result(std::move(result))
{
    if (!m_result)
        return;
    const DecodeResult& r = *m_result;
    m_rows.resize(r.Rows.size());
    const std::vector<std::uint32_t> rowOf = AnnotationRowIndices(r);
    m_rowOf.assign(rowOf.begin(), rowOf.end());
    // Indices are kept in 32 bits: a result beyond that is not shown in full.
    const std::size_t count = std::min<std::size_t>(r.Annotations.size(), std::numeric_limits<std::uint32_t>::max());
    for (std::size_t i = 0; i < count; ++i) {
        if (rowOf[i] >= m_rows.size())
            continue;
        const AnnotationRef a = r.Annotations[i];
        m_rows[rowOf[i]].Entries.push_back({a.Start, std::max(a.End, a.Start), static_cast<std::uint32_t>(i)});
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].Entries.empty())
            m_shownRows.push_back(i);
    for (Row& row : m_rows) {
        std::stable_sort(row.Entries.begin(), row.Entries.end(),
                         [](const Entry& a, const Entry& b) { return a.Start < b.Start; });
        row.ReachedEnd.reserve(row.Entries.size());
        std::uint64_t reached = 0;
        for (const Entry& e : row.Entries) {
            reached = std::max(reached, e.End);
            row.ReachedEnd.push_back(reached);
        }
    }
}

std::span<const AnnotationIndex::Entry> AnnotationIndex::Overlapping(std::size_t row, std::uint64_t from,
                                                                     std::uint64_t to) const
{
    if (row >= m_rows.size() || from >= to)
        return {};
    const Row& r = m_rows[row];
    // The first entry that could end after `from`, then every one that starts before `to`. An annotation
    // of no length (start = end) counts as covering its start sample.
    const auto first = std::upper_bound(r.ReachedEnd.begin(), r.ReachedEnd.end(), from,
                                        [](std::uint64_t f, std::uint64_t reached) { return f < reached; });
    const std::size_t lo = static_cast<std::size_t>(first - r.ReachedEnd.begin());
    const auto last = std::lower_bound(r.Entries.begin() + static_cast<std::ptrdiff_t>(lo), r.Entries.end(), to,
                                       [](const Entry& e, std::uint64_t t) { return e.Start < t; });
    const std::size_t hi = static_cast<std::size_t>(last - r.Entries.begin());
    // Also take entries of no length sitting on `from` just before lo.
    std::size_t start = lo;
    while (start > 0 && r.Entries[start - 1].Start == from && r.Entries[start - 1].End == from)
        --start;
    return std::span<const Entry>(r.Entries.data() + start, hi - start);
}

std::size_t AnnotationIndex::FirstReaching(std::size_t row, std::size_t after, std::uint64_t end) const
{
    const std::vector<std::uint64_t>& reached = m_rows[row].ReachedEnd;
    const auto from = reached.begin() + static_cast<std::ptrdiff_t>(std::min(after + 1, reached.size()));
    return static_cast<std::size_t>(std::lower_bound(from, reached.end(), end) - reached.begin());
}

AnnotationView AnnotationViewOf(const AnalyzerState& state)
{
    AnnotationView v;
    v.FirstPosition = state.ViewFirst;
    v.Left = 31;
    v.Right = std::max(state.PlotRight, 31);
    const double columns = static_cast<double>(state.PlotRight) - 30.0;
    const double samples = static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0;
    v.SamplesPerColumn = columns > 0.0 && samples > 0.0 ? samples / columns : 1.0;
    return v;
}

namespace {

/// Column of a logical sample position, kept just outside the view when it lies beyond it (so the
/// rounding neither overflows nor moves an outside edge into the view).
std::int32_t ColumnOf(const AnnotationView& view, double position)
{
    const double x = (position - view.FirstPosition) / view.SamplesPerColumn;
    const double lo = static_cast<double>(view.Left) - 31.0 - 2.0;
    const double hi = static_cast<double>(view.Right) - 31.0 + 2.0;
    if (!(x > lo))
        return view.Left - 2;
    if (x > hi)
        return view.Right + 2;
    return static_cast<std::int32_t>(RoundHalfEven(x)) + 31;
}

/// The 0-based sample at the column's left edge (rounded down) and past its right edge (rounded up).
std::uint64_t SampleFloor(double position)
{
    if (!(position > 1.0))
        return 0;
    if (position >= 1e19)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::floor(position - 1.0));
}

} // namespace

std::vector<AnnotationRowLayout> LayoutAnnotationRows(const AnnotationIndex& index, const AnnotationView& view,
                                                      const std::function<int(std::string_view)>& textWidth)
{
    std::vector<AnnotationRowLayout> rows;
    const auto& result = index.Result();
    if (!result || view.Right < view.Left || !(view.SamplesPerColumn > 0.0))
        return rows;
    rows.resize(index.ShownRows().size());
    // Samples that can reach a column of the view, with a column to spare each side for the rounding.
    const double offset = static_cast<double>(view.Left) - 31.0;
    const std::uint64_t from = SampleFloor(view.FirstPosition + (offset - 1.0) * view.SamplesPerColumn);
    const std::uint64_t to = SampleFloor(view.FirstPosition + (view.Right - 31.0 + 2.0) * view.SamplesPerColumn) + 1;
    for (std::size_t shown = 0; shown < rows.size(); ++shown) {
        const std::size_t r = index.ShownRows()[shown];
        AnnotationRowLayout& row = rows[shown];
        row.Row = r;
        row.Label = result->Rows[r].Label;
        bool lastMergeable = false;
        const auto entries = index.Overlapping(r, from, std::max(to, from + 1));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const AnnotationIndex::Entry& e = entries[i];
            const std::int32_t left = ColumnOf(view, static_cast<double>(e.Start) + 1.0);
            const std::int32_t right = std::max(left, ColumnOf(view, static_cast<double>(e.End) + 1.0) - 1);
            if (right < view.Left || left > view.Right)
                continue;
            const std::int32_t l = std::max(left, view.Left);
            const std::int32_t rr = std::min(right, view.Right);
            const AnnotationRef a = result->Annotations[e.Annotation];
            if (left == right && lastMergeable && row.Boxes.back().Right >= l - 1) {
                AnnotationBox& box = row.Boxes.back();
                box.Right = std::max(box.Right, rr);
                box.Text.clear();
                ++box.Count;
                // What follows and ends within the box's last column joins it unseen: skip it at once, so
                // a dense row costs a search per box rather than a step per item.
                const double edge = view.FirstPosition + (box.Right - 31 + 0.5) * view.SamplesPerColumn - 1.0;
                if (edge > 0.0 && edge < 1e18) {
                    const std::size_t here = index.IndexInRow(r, e);
                    const std::size_t next =
                        std::min(index.FirstReaching(r, here, static_cast<std::uint64_t>(std::ceil(edge))),
                                 here + (entries.size() - i));
                    box.Count += static_cast<std::uint32_t>(next - here - 1);
                    i += next - here - 1;
                }
                continue;
            }
            AnnotationBox box;
            box.Left = l;
            box.Right = rr;
            box.ColorIndex = a.Class;
            box.Annotation = e.Annotation;
            const int room = rr - l + 1 - 2 * kAnnotationTextPadding;
            for (const std::string_view text : a.Texts) {
                if (room > 0 && textWidth(text) <= room) {
                    box.Text = std::string(text);
                    break;
                }
            }
            lastMergeable = left == right;
            row.Boxes.push_back(std::move(box));
        }
    }
    return rows;
}

} // namespace pravex
