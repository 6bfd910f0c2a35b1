#pragma once

#include <rastrel/Interrupts.h>
#include <rastrel/SampleTrace.h>
#include <rastrel/TraceFiles.h>
#include <rastrel/TraceGeometry.h>
#include <rastrel/TracerPrompts.h>
#include <rastrel/TracerState.h>
#include <rastrel/TraceView.h>
#include <rastrel/WallClock.h>

#include <canvas/Canvas.h>
#include <portio/AnyPort.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rastrel {

/// What the tracer window shows that the core decides; the window mirrors it after each call.
struct TracerView
{
    std::string SampleCaption = "Sample";
    bool SampleEnabled = true;
    /// A capture is running: the window takes no input but Esc (cancel) and closing.
    bool Capturing = false;
    std::string First = "0";      ///< "Start" value
    std::string NumSamples = "0"; ///< "Length" value
    std::string Mark1 = "0";      ///< shows its stored caption until the first mouse release
    std::string Mark2 = "0";
    canvas::Rgb Foreground = canvas::ColorLime;
    canvas::Rgb Background = canvas::ColorBlack;
};

/// The texts of the settings fields, read afresh at every "Sample".
struct SampleFields
{
    std::string delay = "1000";
    std::string rate = "0";
    std::string channel = "1";
    bool win2000 = false;
};

enum class CaptureResult {
    Captured,
    Cancelled, ///< stopped in the quiet phase or the trigger wait: the buffer is as it was
    Busy,      ///< a capture was already running: nothing was done
};

/// Asked now and then during the quiet phase and the trigger wait: true ends the capture there.
using StopRequest = std::function<bool()>;

/// The tracer window's core: start-up and release of the port, the capture run, the view with its
/// labels and marks, the colours, files and statistics, without the window. A capture can be split
/// into BeginSample / RunCapture / FinishSample so that the window can run the middle part off its
/// own thread; gbSampleClick runs all three in a row.
class TracerUnit
{
public:
    /// Takes over a claimed port.
    TracerUnit(portio::AnyPort port, TracerPrompts& prompts, WallClock clock = SteadyWallClock(),
               InterruptControl* interrupts = nullptr);

    /// Window creation: the view at its start and the control-register write of the set-up.
    void StartUp();
    /// Window destruction: the control register back to idle, the port released.
    void ShutDown();

    void txtInputPortChange(std::string_view text);

    /// "Sample": reads the fields, stores samplePeriod and the trigger mask, button "Sampling".
    /// False (and nothing done) while a capture runs.
    bool BeginSample(const SampleFields& fields);
    /// The capture itself. Touches only the port and the capture's own buffer, so it may run on
    /// another thread between BeginSample and FinishSample.
    void RunCapture(const StopRequest& stop);
    /// Stores the samples unless the capture was stopped, button "Sample", then any measurement
    /// asked for meanwhile.
    CaptureResult FinishSample();
    CaptureResult gbSampleClick(const SampleFields& fields, const StopRequest& stop = {});
    bool Capturing() const { return View.Capturing; }

    /// Measures readTimeUs; asked for during a capture, it waits for the capture's end (the port is
    /// busy).
    void CalibrateReadTime();

    // The view. Handlers that redraw leave a view pending, to be drawn by ShowPendingView.
    void scrlDisplayScroll(std::int32_t position);
    void cmdZoomINClick();
    void cmdZoomOUTClick();
    void FormMouseUp(const TraceGeometry& geometry, MouseButton button, int x);
    bool ViewPending() const { return m_pendingView.has_value(); }
    /// Full repaint: the "Start" and "Length" labels, then the whole trace area.
    void FormPaint(canvas::Canvas& canvas, const TraceGeometry& geometry);
    /// Incremental redraw to the pending view.
    void ShowPendingView(canvas::Canvas& canvas, const TraceGeometry& geometry);
    /// Restores damaged parts of the trace area as they were last drawn; no label changes.
    void RepaintShown(canvas::Canvas& canvas, const TraceGeometry& geometry);

    // Files, statistics and colours; failures are told through the prompts.
    void Load1Click();
    void Save1Click();
    void cmdStatsClick(const std::string& path = StatsFileName);
    void pnlForegroundColorClick();
    void pnlBackgroundColorClick();

    const TracerState& State() const { return m_state; }
    const TraceView& Display() const { return m_view; }
    /// For the set-up checks of tests and tools; not to be used while a capture runs.
    portio::AnyPort& Port() { return m_port; }

    TracerView View;

private:
    struct Shown
    {
        std::int32_t start = 0;
        std::int32_t length = 100;
        std::int32_t mark1 = -1;
        std::int32_t mark2 = -1;
    };
    struct Job
    {
        std::uint16_t address = 0;
        SampleSettings settings;
        bool win2000 = false;
        bool completed = false;
        TraceBufferType buffer{};
    };

    std::string Time(std::int32_t n) const;
    void MirrorButton();
    std::optional<canvas::Rgb> PickColor();

    portio::AnyPort m_port;
    TracerPrompts& m_prompts;
    WallClock m_clock;
    NoInterruptControl m_noInterrupts;
    InterruptControl& m_interrupts;
    TracerState m_state;
    TraceView m_view;
    Shown m_shown;
    std::optional<std::pair<std::int32_t, std::int32_t>> m_pendingView;
    canvas::Rgb m_dialogColor = canvas::ColorBlack; // the shared colour dialog starts with its last choice
    bool m_calibrationPending = false;
    std::optional<Job> m_job;
};

} // namespace rastrel
