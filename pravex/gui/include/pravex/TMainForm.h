#pragma once

#include <pravex/AnnotationRows.h>
#include <pravex/DecodeControls.h>
#include <pravex/MainUnit.h>
#include <pravex/MeasureView.h>
#include <pravex/OverviewBar.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/SigrokDevice.h>
#include <pravex/SourceControls.h>
#include <pravex/TDecodedItemsForm.h>
#include <pravex/TracePaint.h>
#include <pravex/TracePlot.h>
#include <pravex/ViewListener.h>
#include <pravex/WorkspaceDialogs.h>
#include <pravex/ZoomAndShift.h>

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QMimeData;
class QThread;

namespace pravex {

/// The analyzer's main window: the traces, the view buttons, the cursor read-outs, Go, the status bar
/// and the menu. The core (MainUnit and the paint functions) decides; the window shows and forwards.
class TMainForm final : public QMainWindow, public ViewListener
{
public:
    /// `dialogs` may be null: the settings, colours and about items are then disabled; so may `decoder`,
    /// and then nothing is decoded.
    TMainForm(Analyzer& analyzer, MainUnit& main, QtAnalyzerPrompts& prompts, WorkspaceDialogs* dialogs,
              DecodeRunner* decoder = nullptr);
    ~TMainForm() override;

    /// The creation of the window: the core's start-up, then the window's size and position from the settings.
    StartUpResult MainFormCreate(const StartUpOptions& options);

    /// Starts a capture on a thread of its own; the window stays live and "Stop" (or Esc) ends it.
    void GoBtClick();
    void StopBtClick();
    /// Stops a running capture and takes over what it left; returns at once when none runs.
    void StopCaptureAndWait();
    void PlusBtClick();
    void MinusBtClick();
    void LeftBtClick();
    void RightBtClick();
    void ResetBtClick();
    void ZoomSelBtClick();
    void timesClick();
    // "Zobrazení" and the navigation keys.
    void ZoomToCursorsClick();
    void WholeCaptureClick();
    void EndKey();
    void PageKey(bool forward);
    /// "." and ",": the edge of the channel under the mouse.
    void EdgeKey(bool forward);
    void Open1Click();
    void Saveas1Click();
    /// "Exportovat...": a file dialog offering VCD and sigrok session, then MainUnit::Export1Click.
    void Export1Click();
    /// "Zobrazit všechny změny" switched on or off: repaints in the chosen drawing mode.
    void ShowAllChanges1Click(bool on);
    /// "Měření" switched on or off: shows or hides the panel of measurements.
    void Measure1Click(bool on);
    /// "Přehled záznamu" switched on or off: the plot gives the strip its lower part, or takes it back.
    void ShowOverview1Click(bool on);
    /// Fills the "Měření" panel for the cursors' span (or the whole capture), when it is shown.
    void RefreshMeasurePanel();
    /// Sizes the "Měření" panel to its columns and places it beside the window, on the screen.
    void PlaceMeasurePanel();
    void Options1Click();
    void colors1Click();
    void About1Click();
    /// Opens a capture file as "Otevři ..." does after the file was picked.
    void OpenFile(const QString& path);
    /// A capture file dropped on the window (a local .pvx file) opens as OpenFile does; false for anything else.
    bool OpenDropped(const QMimeData* mime);

    /// Shows a decoding result (null: none) in the rows under the traces and the items table.
    void ShowDecodeResult(std::shared_ptr<const DecodeResult> result);
    /// "Dekódované položky": opens the table of decoded items.
    void DecodedItems1Click();

    /// Lays the controls out for the window's current outer size (resizeform).
    void resizeform();
    /// Shows what the core's view holds (status panels, buttons, read-outs).
    void SyncFromCore();

    // ViewListener
    void Refresh() override;
    void Repaint() override;
    void ProgressChanged(bool visible, int position) override;

    TracePlot* PaintBox1;
    OverviewBar* Overview1;
    QPushButton* GoBt;
    QPushButton* StopBt;
    QPushButton* LeftBt;
    QPushButton* RightBt;
    QPushButton* PlusBt;
    QPushButton* MinusBt;
    QPushButton* ZoomSelBt;
    QPushButton* ResetBt;
    QFrame* Bevel1;
    QGroupBox* times;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* DeltaTime;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* DeltaFreqz;
    QLabel* xlabel;
    std::array<QLabel*, 3> StatusPanels{};
    QProgressBar* ProgressBar1;
    QAction* Open1;
    QAction* Saveas1;
    QAction* Export1;
    QAction* ShowAllChanges1;
    QAction* Measure1;
    QAction* ShowOverview1;
    /// The "Měření" panel: a tool window with a row a line, and the read-out of the pulse under the mouse.
    QWidget* MeasurePanel = nullptr;
    QTableWidget* MeasureTable = nullptr;
    QLabel* MeasureSpan = nullptr;
    QLabel* HoverText = nullptr;
    QAction* Exit1;
    QAction* Options1;
    QAction* colors1;
    QAction* About1;
    QAction* ZoomToCursors1;
    QAction* WholeCapture1;
    QAction* DecodedItems1;
    /// The annotation rows under the plot, shown while a result with rows is.
    AnnotationRows* DecodeRows;
    TDecodedItemsForm* DecodedItemsForm;
    /// The "Dekódování" menu, the decoding status and the decoders dialog.
    DecodeControls* Decoding = nullptr;
    /// The "Zdroj" menu: the parallel port or a device.
    SourceControls* Source = nullptr;

    const PlotView& Plot() const { return m_main.View.Plot; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void BuildKeys();
    /// Measures the span into the "Měření" panel (shown or not) unless it shows that span already.
    void FillMeasurePanel();
    /// The read-out of the pulse at plot point (x, y) into the panel, and into the tip when `tip` (or a tip
    /// is shown already).
    void ShowHover(int x, int y, bool tip);
    /// Gives the window the outer size and place of the settings once its frame is known.
    void ApplyWantedFrame();
    /// Runs a view handler of the unit and shows its result.
    void AfterViewChange();
    void CaptureFinished();
    /// Middle or Shift+left drag pans, Ctrl+left drag zooms to the dragged range.
    bool Gesture(const QMouseEvent& event);
    /// The outer size of the window (frame and menu included) and what it adds to the client size.
    QSize OuterSize() const;
    QSize Decoration() const;

    Analyzer& m_analyzer;
    MainUnit& m_main;
    QtAnalyzerPrompts& m_prompts;
    SigrokDevice m_devices;
    WorkspaceDialogs* m_dialogs;
    QWidget* m_client = nullptr;
    bool m_closed = false;
    QThread* m_worker = nullptr;
    enum class Drag { None, Pan, Range };
    Drag m_drag = Drag::None;
    int m_dragFrom = 0;
    int m_dragLast = 0;
    std::atomic<bool> m_stop{false};
    /// What the "Měření" panel shows, so that it is measured again only when it changes.
    SampleSpan m_measuredSpan{-1, -1};
    std::uint64_t m_measuredSerial = 0;
    /// Where the mouse rests over the plot, so that the read-out follows a view changed under it.
    std::optional<QPoint> m_hoverAt;
    /// The outer geometry from the settings, applied again once the frame's size is known.
    QRect m_wantedFrame;
};

} // namespace pravex
