#pragma once

#include <pravex/DecodeUnit.h>
#include <pravex/TDecodersForm.h>

#include <QObject>
#include <QRect>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;

namespace pravex {

/// The main window's decoding: the "Dekódování" menu, the decoding status and progress in the status
/// bar, and the decoders dialog, over a DecodeUnit. The runner's reports reach the unit on the window's
/// thread. Without a runner the menu's items are disabled.
class DecodeControls final : public QObject
{
public:
    /// Adds the menu "Dekódování" (before `before`, or last when null) and the status-bar widgets to
    /// `window`; what shows a result goes into Menu after its items. The analyzer and the runner must
    /// outlive this.
    DecodeControls(Analyzer& analyzer, DecodeRunner* runner, QMainWindow& window, QAction* before = nullptr);
    ~DecodeControls() override;

    /// "Dekodéry...": the dialog; "O.K." stores the stack and decodes the capture with it.
    void Decoders1Click();
    /// "Přerušit dekódování" (and Esc while no capture runs); false when nothing was decoding.
    bool CancelDecoding1Click();
    /// A capture starts or a file is opened: what is being decoded is of no use any more.
    void CaptureStarting();
    /// A capture ended or a file was opened: decode it.
    void CaptureChanged();
    /// Shows the unit's view.
    void Mirror();
    /// Lays the status text and its progress bar out on `line` (window coordinates), the bar at its right.
    void Place(const QRect& line);

    DecodeUnit Unit;
    QMenu* Menu = nullptr;
    QAction* Decoders1 = nullptr;
    QAction* CancelDecoding1 = nullptr;
    QLabel* Status = nullptr;
    QProgressBar* Progress = nullptr;
    /// Null without a runner.
    TDecodersForm* Form = nullptr;

private:
    Analyzer& m_analyzer;
    DecodeRunner* m_runner;
};

} // namespace pravex
