#include <pravex/CursorMouse.h>

#include <pravex/TimeAxis.h>

namespace pravex {

namespace {

bool Accepts(const Analyzer& analyzer, const PlotView& view, std::int32_t x)
{
    return view.Times.Enabled && x >= 31 && x <= analyzer.State.PlotRight;
}

// Erases the cursor where it is shown, then draws it at x.
void MoveCursor(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t& column, bool& shown,
                std::int32_t x)
{
    if (shown) {
        CursPaint(analyzer, view, canvas, column);
        shown = false;
    }
    column = x;
    CursPaint(analyzer, view, canvas, x);
    shown = true;
    WriteTime(analyzer.State, view);
}

void UpdateZoomSel(PlotView& view)
{
    view.Buttons.ZoomSel = view.Cursors.Cursor1Shown && view.Cursors.Cursor2Shown;
}

} // namespace

void PaintBox1MouseDown(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, MouseButton button,
                        std::int32_t x)
{
    if (!Accepts(analyzer, view, x))
        return;
    CursorState& c = view.Cursors;
    if (button == MouseButton::Left)
        c.LeftHeld = true;
    else if (button == MouseButton::Right)
        c.RightHeld = true;
    if (c.LeftHeld) {
        MoveCursor(analyzer, view, canvas, c.Cursor1X, c.Cursor1Shown, x);
        c.Dragging = true;
    }
    if (c.RightHeld) {
        MoveCursor(analyzer, view, canvas, c.Cursor2X, c.Cursor2Shown, x);
        c.Dragging = true;
    }
    UpdateZoomSel(view);
}

void PaintBox1MouseMove(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x)
{
    CursorState& c = view.Cursors;
    if (!Accepts(analyzer, view, x) || !c.Dragging)
        return;
    if (c.LeftHeld)
        MoveCursor(analyzer, view, canvas, c.Cursor1X, c.Cursor1Shown, x);
    if (c.RightHeld)
        MoveCursor(analyzer, view, canvas, c.Cursor2X, c.Cursor2Shown, x);
    UpdateZoomSel(view);
}

void PaintBox1MouseUp(PlotView& view, MouseButton button)
{
    if (button == MouseButton::Left)
        view.Cursors.LeftHeld = false;
    else if (button == MouseButton::Right)
        view.Cursors.RightHeld = false;
    view.Cursors.Dragging = false;
}

} // namespace pravex
