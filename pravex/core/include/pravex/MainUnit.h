#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/DeviceSource.h>
#include <pravex/PortUnit.h>
#include <pravex/SampleUnit.h>
#include <pravex/SaveAndReadPvx.h>
#include <pravex/TracePaint.h>
#include <pravex/unit4all.h>
#include <pravex/ViewListener.h>
#include <pravex/ZoomAndShift.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// What the main window shows that the core decides; the window mirrors it after each call.
struct MainView
{
    /// Status bar: 0 activity or zoom, 1 capture duration, 2 sampling rate.
    std::array<std::string, 3> StatusPanels;
    bool GoEnabled = false;
    /// A capture runs: "Stop" is enabled, and the commands that would change the capture or the port are not.
    bool Capturing = false;
    /// The traces, cursors, read-outs and view buttons.
    PlotView Plot;
};

enum class AllocResult {
    Ok,
    NotCured,   // the user kept a size that cannot be had; BufferSize describes the block still held
    EndProgram, // even the smallest buffer cannot be had
};

enum class StartUpResult {
    Run,
    Refused,     // the registers cannot be reached from this process at all
    OutOfMemory, // not even the smallest buffer
};

enum class CaptureOutcome {
    FreeRunning,
    Triggered,
    TimedOut,
    NothingSampled, // trigger on with neither edge, or no port claimed
    Stopped,        // stopped after at least one full pass over the buffer: kept as an ordinary capture
    Dropped,        // stopped before the buffer was full once: the previous capture stays
};

struct StartUpOptions
{
    /// The folder that holds "pravex.ini".
    std::filesystem::path WinDir;
    /// A settings file other than WinDir/"pravex.ini" (empty: that one).
    std::filesystem::path SettingsFile;
    /// Command-line arguments after the program name; the first names a capture file to open.
    std::vector<std::string> Arguments;
    /// Samples of the start-up calibration.
    std::int32_t CalibrationSamples = kMinBufferSize;
    /// A rate measured before: the calibration is skipped and this becomes SampleRate.
    std::optional<double> KnownRate;
    /// With KnownRate: every capture is recorded at that rate instead of the one its run measured. A
    /// scripted port plays its bytes as fast as the machine reads them and has no time of its own.
    bool RecordKnownRate = false;
    /// A port backend for this run only: used instead of the settings' one, which is saved unchanged.
    std::optional<std::string> PortDevice;
    /// Applied after the settings are loaded (command-line overrides).
    std::function<void(Analyzer&)> AdjustSettings;
};

/// The main window's core: start-up, the port claim, buffer allocation, the capture run and the
/// file commands, without the window.
class MainUnit
{
public:
    /// Resizes SampleBuffer to BufferSize + margin; on failure leaves the block and sets BufferSize back to it.
    using BufferAllocator = std::function<bool(Analyzer&)>;

    MainUnit(Analyzer& analyzer, PortUnit& port, AnalyzerPrompts& prompts,
             BufferAllocator allocator = ResizeSampleBuffer);
    ~MainUnit();
    MainUnit(const MainUnit&) = delete;
    MainUnit& operator=(const MainUnit&) = delete;

    /// The creation of the main window (claim, calibration, buffer, optional capture file).
    StartUpResult StartUp(const StartUpOptions& options);
    /// The main window closes: the port is released and the settings (not colours and names) are written.
    void ShutDown();

    /// Claims the port of PortBase and, for the data lines, prepares and checks it; sets GoEnabled.
    void SetLptPort();
    AllocResult AllocMemory();
    /// Status-bar panels 1 and 2 from BufferSize and SampleRate (left alone while the rate is 0).
    void changeTime();
    /// One capture to completion: BeginCapture, RunCapture and FinishCapture in a row.
    CaptureOutcome GoBtClick();
    /// Go, first part: the view of a running capture. False (nothing done) while one runs or without memory for it.
    bool BeginCapture();
    /// Go, second part: samples into the capture's own buffer. Touches only the port and that buffer, so it
    /// may run on another thread between BeginCapture and FinishCapture; `stop`, when given, is looked at
    /// every few thousand reads and ends the capture when set.
    void RunCapture(const std::atomic<bool>* stop = nullptr);
    /// Go, last part: the capture replaces the shown one (unless it was dropped) and the view is restored.
    CaptureOutcome FinishCapture();
    bool Capturing() const { return m_job != nullptr; }
    /// "Čekám na ..." for the trigger settings in force.
    std::string WaitingText() const;
    /// "Otevři ..." after the user picked a file.
    ReadResult OpenCapture(const std::filesystem::path& path);
    /// Writes the capture (no questions).
    bool SaveCapture(const std::filesystem::path& path);
    /// "Ulož jako..." after the user picked a file: an existing file is replaced only after "Ano".
    bool Saveas1Click(const std::filesystem::path& path);
    /// "Exportovat...": after "Ano" for an existing file, writes the capture as a VCD or (".sr") a sigrok
    /// session of the lines ExportLines gives; a failure is shown. True when written.
    bool Export1Click(const std::filesystem::path& path);

    // The view buttons: each changes the view on the core's state and asks for a repaint.
    void PlusBtClick();
    void MinusBtClick();
    void LeftBtClick();
    void RightBtClick();
    void ResetBtClick();
    void ZoomSelBtClick();
    /// The "kurzory" group was clicked: the cursor function goes on or off.
    void timesClick();

    // Navigation with the mouse and keys; x and y are plot coordinates.
    /// Ctrl+wheel: zoom by 2 about the sample under column x.
    void WheelZoom(std::int32_t x, bool in);
    /// Drag with the middle button (or Shift+left): the traces move by `columns` with the mouse.
    void PanColumns(std::int32_t columns);
    /// Ctrl+left drag: the view between the samples under two columns.
    void ZoomToColumns(std::int32_t x1, std::int32_t x2);
    /// End: the end of the capture at the same zoom.
    void EndKey();
    /// PgDn (forward) and PgUp: a whole view on or back.
    void PageKey(bool forward);
    /// "." and ",": the view centred on the next (previous) edge of the channel at row y after (before) the
    /// middle of the view. False when y is over no channel or no edge lies that way.
    bool JumpToEdge(int y, bool forward);
    /// A click or drag at column x of the overview strip, `width` columns wide: the view centred there.
    void OverviewClick(int x, int width);
    /// A decoded item was picked: the view centred on logical sample `sample` at the same zoom, and cursor 1
    /// placed on it while the cursor function is on.
    void ShowSample(std::int64_t sample);

    /// The window that mirrors the view; null for none.
    void SetListener(ViewListener* listener);

    /// Captures come from this device from now on (null: from the port again); Go is enabled for it.
    void UseDevice(DeviceSource* source, DeviceChoice choice = {});
    bool UsesDevice() const { return m_device != nullptr; }

    MainView View;
    SampleUnit Sampler;
    /// Set by a start with a file argument: from then on differing colours are taken without asking.
    bool StartedWithArgument = false;
    /// Set when an allocation failed at the smallest size; the program must end.
    bool EndRequested = false;

private:
    void ResetView();
    void ResetViewAfterOpen();
    /// Another capture is shown: cursors beyond its end are removed.
    void CaptureReplaced();
    void ApplyZoom(const ZoomView& view);
    /// The fractional logical sample at column x.
    double PositionAt(std::int32_t x) const;
    ViewListener& Listener() { return m_listener ? *m_listener : m_silent; }

    Analyzer& m_analyzer;
    PortUnit& m_port;
    AnalyzerPrompts& m_prompts;
    BufferAllocator m_allocator;
    /// The rate captures are recorded at whatever their runs measure (StartUpOptions::RecordKnownRate).
    std::optional<double> m_recordedRate;
    /// The settings' port backend while a command-line one is in use.
    std::optional<std::string> m_savedPortDevice;
    ViewListener m_silent;
    ViewListener* m_listener = nullptr;
    struct CaptureJob;
    std::unique_ptr<CaptureJob> m_job;
    DeviceSource* m_device = nullptr;
    DeviceChoice m_deviceChoice;
    /// Go's state on the port, given back when the device is left.
    bool m_portGoEnabled = false;
    /// Ends a device capture that the window finishes: its outcome and messages.
    CaptureOutcome FinishDeviceCapture(CaptureJob& job);
};

} // namespace pravex
