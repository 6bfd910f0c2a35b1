/*
 * Draws the eight logic channels of a trace buffer and the two marks onto a canvas, and keeps the
 * view's zoom, scroll and mark state. PaintTraceArea repaints the whole area from scratch.
 * ShowView redraws incrementally by painting the previously drawn view in the background colour
 * first, so the drawn* fields must match the screen for the erase to hit the old pixels.
 */
#include <rastrel/TraceView.h>

#include <string>

namespace rastrel {

namespace {

int Bit(const TraceBufferType& buffer, std::int64_t i, int n)
{
    return (buffer[static_cast<std::size_t>(i)] >> n) & 1;
}

} // namespace

void DrawTraces(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry, canvas::Rgb color,
                std::int32_t start, std::int32_t length)
{
    canvas.SetPen(color, 1);
    // A view starting at or past the end (the scroll bar can reach 32767) has no sample to draw.
    if (start < 0 || start >= TraceSize) {
        return;
    }
    for (int n = 0; n < 8; ++n) {
        // Each lane starts at x = 61 at the level of its first sample. Only a level change adds
        // segments: a horizontal run to the change column, then a vertical step.
        canvas.MoveTo(61, geometry.LevelY(n, Bit(buffer, start, n)));
        std::int64_t j = 0;
        for (; j < length; ++j) {
            // Stopping before the next index reaches TraceSize keeps both reads inside the buffer
            // and leaves start + j a valid index for the closing segment.
            if (start + j + 1 >= TraceSize) {
                break;
            }
            const int from = Bit(buffer, start + j, n);
            const int to = Bit(buffer, start + j + 1, n);
            if (from != to) {
                const int x = geometry.TraceX(j, length);
                canvas.LineTo(x, geometry.LevelY(n, from));
                canvas.LineTo(x, geometry.LevelY(n, to));
            }
        }
        // Closes the lane with a horizontal run to the column of sample j, which is either length
        // or the last buffer index minus start.
        canvas.LineTo(geometry.TraceX(j, length), geometry.LevelY(n, Bit(buffer, start + j, n)));
    }
}

void DrawMarks(canvas::Canvas& canvas, const TraceGeometry& geometry, canvas::Rgb color, std::int32_t start,
               std::int32_t length, std::int32_t mark1, std::int32_t mark2)
{
    for (const std::int32_t k : {mark1, mark2}) {
        // Marks are drawn only strictly inside the view, and the sum is taken in int64 so start +
        // length cannot overflow.
        if (start < k && std::int64_t{k} < std::int64_t{start} + length) {
            canvas.SetPen(color, 1);
            const int x = geometry.MarkX(k, start, length);
            canvas.MoveTo(x, 10);
            canvas.LineTo(x, geometry.H - 180);
        }
    }
}

void ShowView(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry, TraceView& view,
              canvas::Rgb foreground, canvas::Rgb background, std::int32_t start, std::int32_t length)
{
    // The old view is erased by drawing it again in the background colour, so the drawn* fields
    // are read here before they are overwritten below.
    DrawMarks(canvas, geometry, background, view.drawnStart, view.drawnLength, view.drawnMark1, view.drawnMark2);
    DrawTraces(canvas, buffer, geometry, background, view.drawnStart, view.drawnLength);
    view.drawnStart = start;
    view.drawnLength = length;
    view.drawnMark1 = view.mark1;
    view.drawnMark2 = view.mark2;
    DrawMarks(canvas, geometry, canvas::ColorRed, start, length, view.mark1, view.mark2);
    DrawTraces(canvas, buffer, geometry, foreground, start, length);
}

void PaintTraceArea(canvas::Canvas& canvas, const TraceBufferType& buffer, const TraceGeometry& geometry,
                    const TraceView& view, canvas::Rgb foreground, canvas::Rgb background)
{
    const int W = geometry.W;
    const int H = geometry.H;
    const canvas::Rgb inverse = background ^ 0xFFFFFF;
    canvas.SetPen(inverse, 1);
    canvas.SetBrush(background);
    canvas.Rectangle(10, 10, W - 10, H - 180);
    canvas.MoveTo(60, 10);
    canvas.LineTo(60, H - 180);
    canvas.SetBrush(canvas::ColorWhite);
    canvas.SetFont("Arial", 20);
    const int L = geometry.LaneHeight();
    // Separators at y = i * L + 10 split the area into eight lanes, each labelled 1 to 8 near its
    // middle.
    for (int i = 1; i <= 8; ++i) {
        canvas.MoveTo(10, i * L + 10);
        canvas.LineTo(W - 10, i * L + 10);
        canvas.TextOut(20, i * L - L / 2, std::to_string(i));
    }
    DrawTraces(canvas, buffer, geometry, foreground, view.position, view.pageStep);
    DrawMarks(canvas, geometry, canvas::ColorRed, view.position, view.pageStep, view.mark1, view.mark2);
}

void ZoomIn(TraceView& view)
{
    // pageStep halves only while it is above 10, so it can end below 10 (11 gives 5). lineStep
    // halves under its own rule.
    if (view.pageStep > 10) {
        view.pageStep /= 2;
    }
    if (view.lineStep >= 2) {
        view.lineStep /= 2;
    }
}

void ZoomOut(TraceView& view)
{
    if (view.pageStep < 0x3FFF) {
        view.pageStep *= 2;
        view.lineStep *= 2;
    }
}

bool ScrollTo(TraceView& view, std::int32_t position)
{
    if (position >= ScrollMax) {
        view.position = ScrollMax;
        return false;
    }
    view.position = position;
    return true;
}

MouseResult MouseUp(TraceView& view, const TraceGeometry& geometry, MouseButton button, int x)
{
    if (geometry.W <= 81) {
        return MouseResult::Ignored;
    }
    const auto sample = geometry.SampleAtX(x, view.position, view.pageStep);
    if (!sample) {
        return MouseResult::RedrawOnly;
    }
    // A button that is neither left nor right moves no mark but still reports MarksChanged.
    if (button == MouseButton::Left) {
        view.mark1 = *sample;
    } else if (button == MouseButton::Right) {
        view.mark2 = *sample;
    }
    return MouseResult::MarksChanged;
}

} // namespace rastrel
