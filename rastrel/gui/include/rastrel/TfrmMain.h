#pragma once

#include <rastrel/TraceGeometry.h>
#include <rastrel/TracerPrompts.h>
#include <rastrel/TracerUnit.h>
#include <rastrel/WallClock.h>

#include <portio/AnyPort.h>

#include <QMainWindow>

#include <atomic>
#include <chrono>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPaintEvent;
class QPushButton;
class QScrollBar;
class QThread;
class QTimer;
namespace qtgui {
class OpaqueSurface;
}

/// The tracer's main window: capture, display with marks, files and statistics. The handlers
/// carry the names of the controls and events they answer and call rastrel::TracerUnit, whose view
/// the window mirrors after each call.
///
/// A capture runs on a thread of its own with the window disabled: the quiet phase and the trigger
/// wait can last for ever (a trigger channel that never settles), so Esc or closing the window
/// must be able to stop them, and the capture's pace must not depend on the window's events.
/// Handling events from inside the capture loops instead would let any handler run in the middle
/// of a capture (closing the window would destroy it under its own stack frame) and would put a
/// repaint between a trigger edge and the first sample.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    /// How long the about picture stays up before it goes and the read time is measured.
    static constexpr std::chrono::milliseconds AboutPictureTime{3000};

    /// Takes over a claimed port; `prompts` must outlive the window. Tests pass their own clock and
    /// a shorter about picture time.
    TfrmMain(portio::AnyPort port, rastrel::TracerPrompts& prompts,
             rastrel::WallClock clock = rastrel::SteadyWallClock(),
             std::chrono::milliseconds aboutPictureTime = AboutPictureTime, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const rastrel::TracerState& state() const { return m_unit.State(); }
    const rastrel::TraceView& view() const { return m_unit.Display(); }
    bool capturing() const { return m_unit.Capturing(); }

signals:
    /// The "Sample" button changed caption and state (it is already showing the change).
    void sampleButtonChanged(const QString& caption, bool enabled);
    /// The trace area was painted: in full, or incrementally by overdrawing the last view.
    void traceAreaPainted(bool full);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void gbSampleClick();
    void CaptureFinished();
    void CancelCapture();
    void StopCaptureAndWait();
    void txtInputPortChange(const QString& text);
    void scrlDisplayScroll(int position);
    void cmdZoomINClick();
    void cmdZoomOUTClick();
    void FormMouseUp(QMouseEvent* event);
    void Load1Click();
    void Save1Click();
    void Exit1Click();
    void Settings1Click();
    void cmdSampleSettingsOKClick();
    void pnlForegroundColorClick();
    void pnlBackgroundColorClick();
    void cmdStatsClick();
    void About1Click();
    void imgIconClick();
    void imgAuthorClick();
    void tmrAuthorTimer();

    // Drawing.
    void SurfacePaint(QPaintEvent* event);
    void PaintBackdrop(QPainter& painter, const QRegion& region);
    void RequestFullRepaint();
    void RequestPendingView();
    rastrel::TraceGeometry Geometry() const;
    QRect TraceRect() const;
    /// Shows what the unit decided: button, labels, colours, scroll bar, enabled parts.
    void Mirror();

    bool eventFilter(QObject* watched, QEvent* event) override;

    rastrel::TracerUnit m_unit;
    bool m_fullRepaintPending = true;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancel{false};

    qtgui::OpaqueSurface* m_surface = nullptr;
    QLabel* imgAuthor = nullptr;
    QScrollBar* scrlDisplay = nullptr;
    QGroupBox* gbDisplay = nullptr;
    QPushButton* cmdZoomIN = nullptr;
    QPushButton* cmdZoomOUT = nullptr;
    QLabel* lblFirst = nullptr;
    QLabel* lblNumSamples = nullptr;
    QPushButton* cmdStats = nullptr;
    QPushButton* cmdSample = nullptr;
    QLabel* lblMark1 = nullptr;
    QLabel* lblMark2 = nullptr;
    QLabel* imgIcon = nullptr;
    QGroupBox* gbSampleSettings = nullptr;
    QLineEdit* txtChannel = nullptr;
    QLineEdit* txtDelay = nullptr;
    QFrame* pnlForegroundColor = nullptr;
    QCheckBox* chkWinNT = nullptr;
    QLineEdit* txtRate = nullptr;
    QLineEdit* txtInputPort = nullptr;
    QFrame* pnlBackgroundColor = nullptr;
    QPushButton* cmdSampleSettingsOK = nullptr;
    QTimer* tmrAuthor = nullptr;
};
