#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/PortUnit.h>
#include <pravex/SampleUnit.h>
#include <pravex/SaveAndReadPvx.h>
#include <pravex/unit4all.h>

#include <array>
#include <filesystem>
#include <functional>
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
    bool LeftEnabled = false;
    bool RightEnabled = false;
    bool PlusEnabled = false;
    bool MinusEnabled = false;
    std::string DeltaTime;
    std::string DeltaFreqz;
    bool DeltaTimeBlack = true;
    bool Cursor1Visible = false;
    bool Cursor2Visible = false;
    bool MouseButtonHeld = false;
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

    /// The creation of the main window (claim, calibration, buffer, optional capture file).
    StartUpResult StartUp(const StartUpOptions& options);
    /// The main window closes: the port is released and the settings (not colours and names) are written.
    void ShutDown();

    /// Claims the port of PortBase and, for the data lines, prepares and checks it; sets GoEnabled.
    void SetLptPort();
    AllocResult AllocMemory();
    /// Status-bar panels 1 and 2 from BufferSize and SampleRate (left alone while the rate is 0).
    void changeTime();
    /// One capture to completion.
    CaptureOutcome GoBtClick();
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

    MainView View;
    SampleUnit Sampler;
    /// Set by a start with a file argument: from then on differing colours are taken without asking.
    bool StartedWithArgument = false;
    /// Set when an allocation failed at the smallest size; the program must end.
    bool EndRequested = false;

private:
    void ResetView();
    void ResetViewAfterOpen();

    Analyzer& m_analyzer;
    PortUnit& m_port;
    AnalyzerPrompts& m_prompts;
    BufferAllocator m_allocator;
};

} // namespace pravex
