/*
 * Handles mouse presses, drags and releases on the plot to place two measurement cursors: the left
 * button drives cursor 1 and the right button drives cursor 2. A press or drag erases each held
 * cursor at its drawn column, moves it to the sample under the pointer, redraws it and refreshes
 * the time readout. A release clears that button's held flag and ends dragging. The zoom-selection
 * button is on only while both cursors are shown. After a new capture, FitCursorsToCapture hides
 * both cursors and resets the delta readouts if either one lies outside the sample range.
 */
#include <pravex/CursorMouse.h>

#include <pravex/TimeAxis.h>

namespace pravex {

namespace {

bool Accepts(const Analyzer& analyzer, const PlotView& view, std::int32_t x)
{
    // Events left of column 31 or right of PlotRight are ignored, as is every event while the time
    // display is disabled.
    return view.Times.Enabled && x >= 31 && x <= analyzer.State.PlotRight;
}

// Erases the cursor where it is drawn, then puts it on `to` and draws it where that sample lands.
void MoveCursor(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t& sample, bool& shown,
                std::optional<std::int32_t>& drawn, std::int32_t to)
{
    // The old column is erased before `sample` changes, and resetting `drawn` records that nothing
    // is left on screen, so a later move does not paint that column a second time.
    if (drawn) {
        CursPaint(analyzer, view, canvas, *drawn);
        drawn.reset();
    }
    sample = to;
    shown = true;
    // CursorColumn can yield no column. The cursor then counts as shown but is not drawn, and
    // `drawn` stays empty so the next move has nothing to erase.
    drawn = CursorColumn(analyzer.State, sample);
    if (drawn)
        CursPaint(analyzer, view, canvas, *drawn);
    WriteTime(analyzer.State, view);
}

void UpdateZoomSel(PlotView& view)
{
    view.Buttons.ZoomSel = view.Cursors.Cursor1Shown && view.Cursors.Cursor2Shown;
}

} // namespace

void PaintBox1MouseDown(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, MouseButton button,
                        std::int32_t x, std::optional<std::int32_t> sample)
{
    if (!Accepts(analyzer, view, x))
        return;
    // A sample passed in by the caller wins; otherwise the pointer's x coordinate is converted to
    // a sample.
    const std::int32_t to = sample.value_or(XToSample(analyzer.State, x));
    CursorState& c = view.Cursors;
    if (button == MouseButton::Left)
        c.LeftHeld = true;
    else if (button == MouseButton::Right)
        c.RightHeld = true;
    // Both flags can be set at once when one button is still held while the other is pressed, and
    // then both cursors jump to the same sample.
    if (c.LeftHeld) {
        MoveCursor(analyzer, view, canvas, c.Cursor1Sample, c.Cursor1Shown, c.Cursor1Drawn, to);
        c.Dragging = true;
    }
    if (c.RightHeld) {
        MoveCursor(analyzer, view, canvas, c.Cursor2Sample, c.Cursor2Shown, c.Cursor2Drawn, to);
        c.Dragging = true;
    }
    UpdateZoomSel(view);
}

void PaintBox1MouseMove(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x,
                        std::optional<std::int32_t> sample)
{
    CursorState& c = view.Cursors;
    if (!Accepts(analyzer, view, x) || !c.Dragging)
        return;
    const std::int32_t to = sample.value_or(XToSample(analyzer.State, x));
    if (c.LeftHeld)
        MoveCursor(analyzer, view, canvas, c.Cursor1Sample, c.Cursor1Shown, c.Cursor1Drawn, to);
    if (c.RightHeld)
        MoveCursor(analyzer, view, canvas, c.Cursor2Sample, c.Cursor2Shown, c.Cursor2Drawn, to);
    UpdateZoomSel(view);
}

void PaintBox1MouseUp(PlotView& view, MouseButton button)
{
    if (button == MouseButton::Left)
        view.Cursors.LeftHeld = false;
    else if (button == MouseButton::Right)
        view.Cursors.RightHeld = false;
    // Releasing either button ends dragging even if the other button is still held, so MouseMove
    // does nothing until the next press.
    view.Cursors.Dragging = false;
}

void FitCursorsToCapture(PlotView& view, std::int64_t samples)
{
    CursorState& c = view.Cursors;
    const auto outside = [samples](bool shown, std::int32_t sample) {
        // Samples count from 1, so the valid range is 1..samples; with 1000 samples, 1000 is kept
        // and 1001 is outside. A hidden cursor never counts as outside.
        return shown && (sample < 1 || sample > samples);
    };
    if (!outside(c.Cursor1Shown, c.Cursor1Sample) && !outside(c.Cursor2Shown, c.Cursor2Sample))
        return;
    // A single stray cursor clears both cursors, along with the held state, the zoom button and
    // the delta readouts.
    c.Cursor1Shown = false;
    c.Cursor2Shown = false;
    c.Cursor1Drawn.reset();
    c.Cursor2Drawn.reset();
    c.LeftHeld = false;
    c.RightHeld = false;
    c.Dragging = false;
    view.Buttons.ZoomSel = false;
    view.Times.DeltaTimeColor = clBlack;
    view.Times.DeltaTime = kUnknownText;
    view.Times.DeltaFreqz = kUnknownText;
}

} // namespace pravex
