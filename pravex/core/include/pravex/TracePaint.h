#pragma once

#include <pravex/ChangeSummary.h>
#include <pravex/TraceCanvas.h>
#include <pravex/unit4all.h>
#include <pravex/ZoomAndShift.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

inline constexpr int kMinFormWidth = 560;
inline constexpr int kMinFormHeight = 419;
inline constexpr const char* kUnknownText = "unknown";

/// The two measuring cursors. A cursor stands on a logical sample, so it survives zoom, shift and repaint;
/// it is drawn where that sample lands whenever the sample is in view.
struct CursorState
{
    std::int32_t Cursor1Sample = 0;
    std::int32_t Cursor2Sample = 0;
    /// The cursor is placed (whether or not its sample is in view).
    bool Cursor1Shown = false;
    bool Cursor2Shown = false;
    bool LeftHeld = false;
    bool RightHeld = false;
    bool Dragging = false;
    /// Columns at which the lines are in the current picture; none when not drawn.
    std::optional<std::int32_t> Cursor1Drawn;
    std::optional<std::int32_t> Cursor2Drawn;
};

/// The "kurzory" group: the switch of the cursor function and the two read-outs.
struct ReadOuts
{
    /// Label3, Label6, Label7, Label8, DeltaTime and DeltaFreqz are enabled together.
    bool Enabled = true;
    std::string DeltaTime = kUnknownText;
    TColor DeltaTimeColor = clBlack;
    std::string DeltaFreqz = kUnknownText;
};

/// View state of the plot that the paint writes and the cursors, read-outs and view buttons use. Part of
/// the main unit's view (or a test's own).
struct PlotView
{
    std::int32_t LineHeight = 0;
    std::int32_t LineGap = 0;
    /// Samples between two consecutive drawn points of a trace.
    double SubStep = 0.0;
    /// The next point drawn starts the trace.
    bool FirstPoint = true;
    /// Time axis, seconds; kept between paints so that a failed recomputation keeps the last good value.
    double MarkStep = 0.0;
    double FirstMark = 0.0;
    /// Caption of xlabel, the unit of the axis labels.
    std::string XLabel = "-> čas [s]";
    CursorState Cursors;
    ReadOuts Times;
    /// Enabled states of the view buttons (ZoomSel follows the cursors).
    ZoomButtons Buttons;
    /// What the marks of "Zobrazit všechny změny" are computed from, built once per capture.
    ChangeSummary Changes;
};

struct Rect
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const Rect&) const = default;
};

/// Positions the layout leaves as designed (the dashes of the layout table).
struct FormDesign
{
    Rect StatusBar1{0, 0, 552, 19};
    Rect xlabel{0, 0, 60, 13};
    Rect ResetBt{0, 0, 68, 17};
    Rect PaintBox1{0, 8, 0, 0};
    Rect ProgressBar1{0, 0, 0, 16};
    Rect times{0, 0, 161, 57};
    /// Height of the decoded annotation rows under the traces (0: none shown), taken from the plot's lower
    /// part, never more than half of it.
    int AnnotationRowsHeight = 0;
};

/// Client-coordinate rectangles of the main window's controls for one outer window size.
struct FormLayout
{
    /// The outer size after the minimum was applied.
    int Width = 0;
    int Height = 0;
    Rect StatusBar1, xlabel, GoBt, Bevel1, LeftBt, RightBt, ResetBt, PlusBt, MinusBt, ZoomSelBt, PaintBox1,
        ProgressBar1, times;
    /// "Stop", in the free space left of Go.
    Rect StopBt;
    /// The decoded annotation rows under the plot (no height when none are shown).
    Rect AnnotationRows;
    /// The overview strip under the plot; empty while it is off.
    Rect Overview;
    std::array<int, 3> StatusPanelWidths{};
    std::int32_t PlotRight = 0;
};

/// Lays the window out for an outer size (frame, caption and menu included), first raising it to 560 x 419.
FormLayout FormGeometry(int outerWidth, int outerHeight, const FormDesign& design = {});

/// The window's resize handler: sets PlotRight and asks for a paint (the cursors keep their samples). With
/// the overview strip on, the plot gives it its lower part.
FormLayout resizeform(Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int outerWidth, int outerHeight,
                      const FormDesign& design = {});

/// LineHeight, LineGap and every line's Top, HighY and LowY for a paint box of the given height.
void BandGeometry(TGraph& graph, PlotView& view, int paintBoxHeight);

/// Lowest line that has a trace: 0 with the data lines, 3 with the status lines.
int LowestShownLine(InputMode input);
/// The lines the traces show: those of the settings, except for a capture opened from a file that records
/// its lines (another analyzer's holds data lines d0..d7), shown with those whatever the settings sample.
InputMode ShownLines(const Analyzer& analyzer);

/// Draws the bands, labels, traces (with the change marks when asked for) and names over them, then the
/// time axis, then the placed cursors that are in view.
void PaintBox1Paint(Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int paintBoxHeight);

/// Column x of trace n: DrawMultiply picked samples, SubStep apart, joined to the previous point.
void KresliXin1(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, std::int32_t x, int n);
/// Every sample of the view of trace n, one point each (used when samples are wider than a column).
void KresliVse(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas, int n);

/// The lines that change within each column 31..PlotRight of the view (index 0 is column 31): each
/// column covers the samples from its first pick up to the next column's first pick.
std::vector<std::uint8_t> ColumnChanges(const Analyzer& analyzer, const PlotView& view, const ChangeSummary& changes);

/// Draws or erases (XOR) a cursor line at column x over the eight bands.
void CursPaint(const Analyzer& analyzer, const PlotView& view, TraceCanvas& canvas, std::int32_t x);

/// The column a cursor on `sample` is drawn at, or none when the sample is outside the trace columns.
std::optional<std::int32_t> CursorColumn(const AnalyzerState& state, std::int32_t sample);
/// Draws the placed cursors whose samples are in view into a fresh picture and notes their columns.
void DrawCursors(const Analyzer& analyzer, PlotView& view, TraceCanvas& canvas);

/// The channel whose band holds row y of the plot, among the lines that have a trace; none elsewhere.
std::optional<int> ChannelAt(const Analyzer& analyzer, const PlotView& view, int y);

} // namespace pravex
