#pragma once

#include <pravex/CursorMouse.h>
#include <pravex/TraceCanvas.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace pravex {

/// PaintBox1: the traces and the time axis. A requested paint draws the whole plot once into an image;
/// the cursors are XORed into that image column by column, so moving one costs the same whatever the
/// capture holds. The window system's own paints only show the image.
class TracePlot final : public QWidget
{
public:
    TracePlot(Analyzer& analyzer, PlotView& view, QWidget* parent = nullptr);

    /// Asks for a full paint; several requests before it give one paint.
    void Invalidate();
    /// Runs a requested paint now. True when one ran.
    bool EnsurePainted();
    /// Draws the plot into the image (PaintBox1Paint) and reports it through onPainted.
    void Render();
    /// Runs `draw` on a canvas over the image and shows the lines it drew (used for the XOR cursors);
    /// a requested paint runs first unless `paintFirst` is false.
    void DrawOver(const std::function<void(TraceCanvas&)>& draw, bool paintFirst = true);

    const QImage& Image() const { return m_image; }
    /// Columns from..to (either order) shown tinted over the traces, as a range being dragged; none: no tint.
    void SetSelection(std::optional<std::pair<int, int>> columns);
    std::optional<std::pair<int, int>> Selection() const { return m_selection; }
    /// The font the plot writes with: the window's face in bold.
    QFont PlotFont() const;

    /// After every full paint (the cursors and read-outs were reset).
    std::function<void()> onPainted;
    /// A press or a drag at column x; with Shift held, the sample of the edge snapped to (onSnap), if any.
    std::function<void(MouseButton, int, std::optional<int>)> onMouseDown;
    std::function<void(int, std::optional<int>)> onMouseMove;
    std::function<void(MouseButton)> onMouseUp;
    /// With Shift held, a press (or a drag) at (x, y) puts the cursor on the sample this gives, if any.
    std::function<std::optional<int>(int x, int y)> onSnap;
    /// The mouse moved over the plot with no button held.
    std::function<void(int x, int y)> onHover;
    /// The mouse left the plot.
    std::function<void()> onLeave;
    std::function<void()> onDoubleClick;
    /// Whole wheel notches (positive away from the user), the column under the mouse and whether Ctrl is held.
    std::function<void(int, int, bool)> onWheel;
    /// Asked first for every press, move and release: true when the window took the event for a gesture
    /// (pan, zoom to a range), which then does not reach the cursors.
    std::function<bool(const QMouseEvent&)> onGesture;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    /// The sample a mouse event places a cursor at when Shift snaps it to an edge.
    std::optional<int> SnappedSample(const QMouseEvent* event) const;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Analyzer& m_analyzer;
    PlotView& m_view;
    QImage m_image;
    bool m_dirty = true;
    std::optional<std::pair<int, int>> m_selection;
    /// The widget's area the selection covers (empty: none).
    QRect SelectionRect() const;
    int m_wheelAngle = 0;
};

} // namespace pravex
