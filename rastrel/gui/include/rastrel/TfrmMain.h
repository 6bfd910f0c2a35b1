#pragma once

#include <rastrel/Interrupts.h>
#include <rastrel/TraceGeometry.h>
#include <rastrel/TracerState.h>
#include <rastrel/TraceView.h>
#include <rastrel/WallClock.h>

#include <portio/AnyPort.h>

#include <QMainWindow>

#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPaintEvent;
class QPushButton;
class QScrollBar;
class QTimer;
namespace qtgui {
class OpaqueSurface;
}
class TracerDialogs;

/// The tracer's main window: capture, display with marks, files and statistics. The handlers
/// carry the names of the controls and events they answer; the rules they follow live in the core.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    /// Takes over a claimed port; `dialogs` must outlive the window.
    TfrmMain(portio::AnyPort port, TracerDialogs& dialogs, rastrel::WallClock clock = rastrel::SteadyWallClock(),
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    const rastrel::TracerState& state() const { return m_state; }
    const rastrel::TraceView& view() const { return m_view; }

signals:
    /// The "Sample" button changed caption and state (it is already showing the change).
    void sampleButtonChanged(const QString& caption, bool enabled);
    /// The trace area was painted: in full, or incrementally by overdrawing the last view.
    void traceAreaPainted(bool full);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void gbSampleClick();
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
    void pnlColorClick(QFrame* panel);
    void cmdStatsClick();
    void About1Click();
    void imgIconClick();
    void imgAuthorClick();
    void tmrAuthorTimer();

    // Drawing.
    void SurfacePaint(QPaintEvent* event);
    void FormPaint(QPainter& painter, const QRegion& region);
    void RequestFullRepaint();
    void RequestShowView(std::int32_t start, std::int32_t length);
    rastrel::TraceGeometry Geometry() const;
    QRect TraceRect() const;
    canvas::Rgb ForegroundColor() const;
    canvas::Rgb BackgroundColor() const;
    void MirrorSampleButton();
    void MirrorScrollBar();
    void ShowError(const std::string& message);

    bool eventFilter(QObject* watched, QEvent* event) override;

    rastrel::TracerState m_state;
    rastrel::TraceView m_view;
    portio::AnyPort m_port;
    rastrel::NoInterruptControl m_interrupts;
    TracerDialogs& m_dialogs;
    rastrel::WallClock m_clock;
    QColor m_dialogColor = Qt::black; // the shared colour dialog starts with its last choice

    struct PendingView
    {
        std::int32_t start;
        std::int32_t length;
    };
    std::optional<PendingView> m_pendingView;
    bool m_fullRepaintPending = true;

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
