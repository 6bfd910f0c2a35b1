#include <pravex/OverviewStrip.h>

#include <algorithm>

namespace pravex {

namespace {

// Column c covers the 0-based samples [c * size / width, (c + 1) * size / width).
std::int64_t ColumnStart(std::int64_t column, std::int32_t bufferSize, int width)
{
    return column * bufferSize / width;
}

int ColumnOf(std::int64_t sample0, std::int32_t bufferSize, int width)
{
    return static_cast<int>(std::clamp<std::int64_t>(sample0 * width / bufferSize, 0, width - 1));
}

} // namespace

FormLayout WithOverview(FormLayout layout)
{
    // At the bottom of what the plot and the annotation rows under it share; both move up for it.
    const int bottom = layout.AnnotationRows.Top + layout.AnnotationRows.Height;
    const int taken = kOverviewGap + kOverviewHeight + kOverviewMargin;
    layout.PaintBox1.Height -= taken;
    layout.AnnotationRows.Top -= taken;
    layout.Overview = {31, bottom - kOverviewMargin - kOverviewHeight, layout.PlotRight - 30, kOverviewHeight};
    return layout;
}

StripSpan ViewInStrip(std::int32_t viewFirst, std::int32_t viewLast, std::int32_t bufferSize, int width)
{
    if (bufferSize < 1 || width < 1)
        return {};
    const std::int64_t first = std::clamp<std::int64_t>(viewFirst, 1, bufferSize) - 1;
    const std::int64_t last = std::clamp<std::int64_t>(viewLast, 1, bufferSize) - 1;
    const int left = ColumnOf(first, bufferSize, width);
    // The last column that holds part of the view's last sample (a short capture spreads a sample wide).
    const std::int64_t end = (std::max(first, last) + 1) * width;
    const auto right = static_cast<int>((end + bufferSize - 1) / bufferSize - 1);
    return {left, std::clamp(right, left, width - 1)};
}

std::int64_t SampleAtStrip(int x, std::int32_t bufferSize, int width)
{
    if (bufferSize < 1 || width < 1)
        return 1;
    const std::int64_t column = std::clamp(x, 0, width - 1);
    const std::int64_t start = ColumnStart(column, bufferSize, width);
    const std::int64_t end = std::max(ColumnStart(column + 1, bufferSize, width), start + 1);
    return std::min<std::int64_t>((start + end - 1) / 2 + 1, bufferSize);
}

ZoomView StripClick(const ZoomView& view, int x, std::int32_t bufferSize, int width)
{
    const std::int64_t n = static_cast<std::int64_t>(view.ViewLast) - view.ViewFirst + 1;
    const std::int64_t highest = std::max<std::int64_t>(bufferSize - n + 1, 1);
    const std::int64_t first = n >= bufferSize
                                   ? view.ViewFirst
                                   : std::clamp(SampleAtStrip(x, bufferSize, width) - n / 2, std::int64_t{1}, highest);
    return PanBy(view, first - view.ViewFirst, bufferSize);
}

std::vector<std::uint8_t> StripActivity(const ChangeSummary& changes, std::int32_t bufferSize, int width)
{
    std::vector<std::uint8_t> out;
    if (bufferSize < 1 || width < 1)
        return out;
    out.reserve(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) {
        const std::int64_t start = ColumnStart(c, bufferSize, width);
        // A change from the previous column's last sample counts here too, so no edge falls between columns.
        const std::int64_t end = ColumnStart(c + 1, bufferSize, width);
        out.push_back(end > start ? changes.ChangesIn(std::max<std::int64_t>(start - 1, 0), end - 1) : 0);
    }
    return out;
}

} // namespace pravex
