/*
 * Runs the main window's logic on one Analyzer. It loads settings and claims the port at start-up,
 * allocates the buffer, runs captures, opens, saves and exports files, and moves the view. A
 * capture runs in three calls, BeginCapture, RunCapture and FinishCapture, on a CaptureJob with
 * its own copy of the settings and buffer. RunCapture may therefore run on another thread while
 * the shown capture stays intact; FinishCapture swaps the result in only when it is kept. View
 * changes go through ApplyZoom, and CaptureReplaced follows each buffer change so the cursors fit
 * the new size.
 */
#include <pravex/MainUnit.h>

#include <pravex/CursorMouse.h>
#include <pravex/EdgeSearch.h>
#include <pravex/ImportedCapture.h>

#include <pravex/ExportCapture.h>
#include <pravex/IniFileUnit.h>
#include <pravex/Measure.h>
#include <pravex/OverviewStrip.h>
#include <pravex/TimeAxis.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace pravex {

namespace {

// The value in a field of at least two characters; always with a decimal point, since printf
// would follow the locale that the GUI toolkit sets.
std::string FieldOfTwo(double value, int decimals)
{
    // 330 characters cover any finite double in fixed notation plus sign and point, and the
    // decimals are added on top. Example: 3.0 with no decimals gives "3", padded to " 3".
    std::string text(330 + static_cast<std::size_t>(std::max(decimals, 0)), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, std::max(decimals, 0));
    // A failed conversion leaves the text empty, which the padding below turns into two spaces.
    text.resize(result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), ' ');
    return text;
}

} // namespace

MainUnit::MainUnit(Analyzer& analyzer, PortUnit& port, AnalyzerPrompts& prompts, BufferAllocator allocator)
    : Sampler(analyzer, port, prompts), m_analyzer(analyzer), m_port(port), m_prompts(prompts),
      m_allocator(std::move(allocator))
{}

StartUpResult MainUnit::StartUp(const StartUpOptions& options)
{
    auto& settings = m_analyzer.Settings;
    auto& state = m_analyzer.State;
    // SettingsFilePath reads both fields, so they must be set before LoadSettings.
    state.WinDir = options.WinDir;
    state.SettingsFile = options.SettingsFile;
    LoadSettings(m_analyzer);
    if (const auto problem = SettingsFileProblem(state))
        m_prompts.ErrorMessage(*problem);
    // The override applies for this run only; ShutDown puts the saved value back, so the override
    // never reaches the file.
    if (options.PortDevice) {
        m_savedPortDevice = settings.PortDevice;
        settings.PortDevice = *options.PortDevice;
    }
    // Runs after loading, so the hook sees, and may change, the loaded settings.
    if (options.AdjustSettings)
        options.AdjustSettings(m_analyzer);
    m_port.Selector = settings.PortDevice;

    // The backend is a setting, so whether the registers can be reached is known only now.
    if (!m_port.RegistersReachable(settings.PortBase)) {
        m_prompts.PortError(
            {{"Program nepodporuje WIN NT!", "Systém WIN NT používá odlišný přístup", "k portům, než tento program."},
             false,
             false,
             true});
        // Start-up stops here, before any port is claimed or memory allocated.
        return StartUpResult::Refused;
    }

    // A port that cannot be claimed only disables Go; start-up continues.
    SetLptPort();
    View.Plot.Cursors.Cursor1Shown = false;
    View.Plot.Cursors.Cursor2Shown = false;
    state.Zoom = 1.0;
    View.StatusPanels[0] = "Zoom = 1";
    state.ViewFirst = 1;
    state.ViewLast = settings.BufferSize;
    state.RingStart = 1;

    // Without a known rate, a status sampling pass runs over CalibrationSamples samples, and the
    // configured size is restored afterwards.
    const std::int32_t keep = settings.BufferSize;
    if (options.KnownRate) {
        state.SampleRate = *options.KnownRate;
        // A recorded rate replaces the rate of every later port capture in FinishCapture.
        if (options.RecordKnownRate)
            m_recordedRate = options.KnownRate;
    } else {
        settings.BufferSize = options.CalibrationSamples;
        if (AllocMemory() == AllocResult::EndProgram)
            return StartUpResult::OutOfMemory;
        Sampler.SampleStatus();
        settings.BufferSize = keep;
    }
    // The second allocation is at the configured size; a calibration block from the first is
    // replaced.
    if (AllocMemory() == AllocResult::EndProgram)
        return StartUpResult::OutOfMemory;

    // Only the first BufferSize slots are filled; the margin beyond them is left as allocated.
    std::fill_n(state.SampleBuffer.begin(),
                std::min<std::size_t>(static_cast<std::size_t>(settings.BufferSize), state.SampleBuffer.size()), 255);
    ++state.CaptureSerial;
    changeTime();
    View.Plot.Times.DeltaTimeColor = clBlack;
    View.Plot.Times.DeltaTime = kUnknownText;
    View.Plot.Times.DeltaFreqz = kUnknownText;

    // Only the first argument is opened. EndRequested is set when allocation during that open ends
    // the program.
    if (!options.Arguments.empty()) {
        StartedWithArgument = true;
        OpenCapture(options.Arguments.front());
        if (EndRequested)
            return StartUpResult::OutOfMemory;
    }
    return StartUpResult::Run;
}

void MainUnit::ShutDown()
{
    // The port is released before the restored device is saved.
    m_port.ReleasePort();
    if (m_savedPortDevice)
        m_analyzer.Settings.PortDevice = *m_savedPortDevice;
    SaveSettings(m_analyzer);
}

void MainUnit::SetLptPort()
{
    const auto& settings = m_analyzer.Settings;
    const std::string name = settings.PortBase == kLpt2Base ? "LPT2" : "LPT1";
    m_port.Selector = settings.PortDevice;
    // Retry tries the claim again; any other answer disables Go and leaves the port unclaimed.
    while (!m_port.ClaimPort(name)) {
        const DialogResult answer = m_prompts.PortError(
            {{"Port " + name + " není přístupný!", "Zřejmě jej používá jiná aplikace", "nebo není nainstalovaný."},
             true,
             true,
             false});
        if (answer != DialogResult::Retry) {
            View.GoEnabled = false;
            return;
        }
    }
    View.GoEnabled = true;
    // Status lines need no preparation of the data register.
    if (settings.Input == InputMode::StatusLines)
        return;

    const std::uint16_t base = settings.PortBase;
    // The port object is a variant, so PrepareDataLines is called on whichever backend it holds; a
    // failure shows a message and disables Go.
    if (std::visit([base](auto& port) { return PrepareDataLines(port, base); }, *m_port.Port()))
        return;
    m_prompts.PortError({{"Chyba na portu " + name + "!", "Přepněte port do EPP nebo ECP módu.",
                          "(viz. BIOS počítače, nebo zákl. deska)"},
                         false,
                         false,
                         true});
    View.GoEnabled = false;
}

AllocResult MainUnit::AllocMemory()
{
    auto& settings = m_analyzer.Settings;
    bool fromDialog = false;
    // Each failed attempt either ends the program, gives up with the block still held, or retries
    // with the size the settings dialog picked.
    for (;;) {
        const std::int32_t requested = settings.BufferSize;
        if (m_allocator(m_analyzer)) {
            CaptureReplaced();
            if (fromDialog) {
                // What the settings dialog does after a new size was allocated.
                changeTime();
                ResetView();
            }
            return AllocResult::Ok;
        }
        m_prompts.Message("Málo paměti pro alokaci bufferu!");
        // At or below the minimum there is no smaller size to offer, so the program must end.
        if (requested <= kMinBufferSize) {
            EndRequested = true;
            return AllocResult::EndProgram;
        }
        // The allocator left BufferSize at the block still held; the dialog may pick a smaller one.
        const std::int32_t held = settings.BufferSize;
        // The dialog was cancelled or kept the size, so the block held stays, and the view is cut
        // to its size.
        if (!m_prompts.ShowSettingsDialog() || settings.BufferSize == held) {
            settings.BufferSize = held;
            // The view was set for the size asked for; it must not reach past the block held.
            auto& state = m_analyzer.State;
            state.ViewFirst = 1;
            state.ViewLast = held;
            state.Zoom = 1.0;
            CaptureReplaced();
            return AllocResult::NotCured;
        }
        // The retry that succeeds then refreshes the time text and the view, as after the settings
        // dialog.
        fromDialog = true;
    }
}

void MainUnit::changeTime()
{
    const double rate = m_analyzer.State.SampleRate;
    // A zero rate leaves both panels unchanged and avoids a division by zero.
    if (rate == 0.0)
        return;
    const double duration = static_cast<double>(m_analyzer.Settings.BufferSize) / rate;
    // One decimal reads "0.0" for a fast capture, and the decimals two significant digits need there
    // ("0.00058s") do not fit the panel at the smallest window: below 0.05 s the read-outs' units go.
    // From 1000 s up the decimal is noise and would push the text past the panel.
    std::string text = FieldOfTwo(duration, duration >= 999.95 ? 0 : 1) + "s";
    // Example: 1000 samples at 100 kHz give 0.01 s; value 10 is at least 0.9995, so the unit stays
    // ms, and 10 needs no decimal, giving "10ms".
    if (duration > 0.0 && duration < 0.05 && std::isfinite(duration)) {
        double value = duration * 1e3;
        const char* unit = "ms";
        for (const char* smaller : {"us", "ns"}) {
            // Rounded to two significant digits first, so that 999.6 us reads "1.0ms", not "1000us".
            if (value >= 0.9995)
                break;
            value *= 1e3;
            unit = smaller;
        }
        text = FieldOfTwo(value, value < 9.95 ? 1 : 0) + unit;
    }
    View.StatusPanels[1] = "Doba vzorkování: cca " + text;
    // The rate in kHz without decimals. Example: 100000 gives "100kHz".
    View.StatusPanels[2] = "fvz = " + FieldOfTwo(rate * 0.001, 0) + "kHz";
}

std::string MainUnit::WaitingText() const
{
    const auto& s = m_analyzer.Settings;
    std::string edge;
    // With neither edge set, the edge text stays empty.
    if (s.TriggerFall && s.TriggerRise)
        edge = "ZMĚNU na ";
    else if (s.TriggerFall)
        edge = "SESTUPNOU hranu na ";
    else if (s.TriggerRise)
        edge = "VZESTUPNOU hranu na ";

    std::string line = "některém ze vstupů...";
    // A source outside the lines the mode can show falls back to the generic text naming all
    // inputs.
    if (s.Input == InputMode::DataLines) {
        if (s.TriggerSource <= 7)
            line = "\"" + DataLineName(s.TriggerSource) + "\"...";
    } else if (s.TriggerSource >= 3 && s.TriggerSource <= 7) {
        line = "\"" + std::string(StatusLineName(s.TriggerSource)) + "\"...";
    }
    return "Čekám na " + edge + line + " (max. " + std::to_string(s.TimeOut) + "s)";
}

/// A capture under way: its own copy of the settings and of the buffer, so that the shown capture stays
/// usable (and unchanged) while the port is read on another thread.
struct MainUnit::CaptureJob
{
    /// Only the time-out notice reaches the prompts from the sampling routines; it is shown when the
    /// capture is finished, on the caller's thread.
    class DeferredPrompts final : public AnalyzerPrompts
    {
    public:
        // Called from the sampling thread, so nothing here opens a dialog: questions answer Cancel
        // or false, and only the time-out text is kept for later.
        DialogResult PortError(const PortErrorDialog&) override { return DialogResult::Cancel; }
        void TimeOutNotice(const std::string& line1, const std::string& line2) override { TimeOut = {line1, line2}; }
        void Message(const std::string&) override {}
        void ErrorMessage(const std::string&) override {}
        DialogResult AskOverwrite(const std::array<std::string, 3>&) override { return DialogResult::Cancel; }
        bool AskLoadColors(const std::array<std::string, 3>&) override { return false; }
        bool ShowSettingsDialog() override { return false; }

        std::optional<std::pair<std::string, std::string>> TimeOut;
    };

    // Target and Prompts are declared before Sampler, so they already exist when Sampler binds to
    // them; reordering the members would break this.
    CaptureJob(const Analyzer& shown, PortUnit& port, ViewListener* listener) : Sampler(Target, port, Prompts)
    {
        Target.Settings = shown.Settings;
        Target.State.SampleRate = shown.State.SampleRate;
        // Slots a timed-out capture does not reach keep what they held.
        Target.State.SampleBuffer = shown.State.SampleBuffer;
        // The sampled data starts at the first slot.
        Target.State.RingStart = 1;
        Sampler.Listener = listener;
    }

    Analyzer Target;
    DeferredPrompts Prompts;
    SampleUnit Sampler;
    CaptureOutcome Outcome = CaptureOutcome::NothingSampled;
    /// A capture from a device instead of the port.
    std::optional<DeviceCaptureResult> Device;
};

MainUnit::~MainUnit() = default;

CaptureOutcome MainUnit::GoBtClick()
{
    // The three steps run here in one go on the caller's thread.
    if (!BeginCapture())
        return CaptureOutcome::NothingSampled;
    RunCapture();
    return FinishCapture();
}

bool MainUnit::BeginCapture()
{
    // Only one capture can run at a time.
    if (m_job)
        return false;
    try {
        m_job = std::make_unique<CaptureJob>(m_analyzer, m_port, m_listener);
    } catch (const std::bad_alloc&) {
        m_prompts.Message("Málo paměti pro alokaci bufferu!");
        return false;
    }
    View.GoEnabled = false;
    View.Capturing = true;
    // The view is reset to the current buffer size while the capture runs.
    ResetView();
    View.StatusPanels[0] = "Vzorkuji, čekejte...";
    if (m_analyzer.Settings.TriggerEnabled)
        View.StatusPanels[0] = WaitingText();
    // Refresh shows the waiting text before sampling blocks.
    Listener().Refresh();
    return true;
}

void MainUnit::RunCapture(const std::atomic<bool>* stop)
{
    if (!m_job)
        return;
    CaptureJob& job = *m_job;
    // Device path: progress reaches the listener only when ShowProgress is on, and any value below
    // 100 keeps the bar visible.
    if (m_device) {
        ViewListener* listener = job.Sampler.Listener;
        const bool progress = job.Target.Settings.ShowProgress;
        job.Device = m_device->Capture(m_deviceChoice, job.Target.Settings, stop, [listener, progress](int p) {
            if (listener && progress)
                listener->ProgressChanged(p < 100, p);
        });
        return;
    }
    SampleUnit& sampler = job.Sampler;
    sampler.StopFlag = stop;
    const auto& s = job.Target.Settings;
    // With no port or an empty buffer, nothing is sampled and Outcome stays NothingSampled.
    const bool haveSamples = m_port.Port() != nullptr && !job.Target.State.SampleBuffer.empty();
    const bool data = s.Input == InputMode::DataLines;
    // A trigger with neither edge set also samples nothing.
    if (!s.TriggerEnabled) {
        if (haveSamples) {
            if (data)
                s.ShowProgress ? sampler.SampleDataProgress() : sampler.SampleData();
            else
                s.ShowProgress ? sampler.SampleStatusProgress() : sampler.SampleStatus();
            job.Outcome = CaptureOutcome::FreeRunning;
        }
    } else if (haveSamples && (s.TriggerFall || s.TriggerRise)) {
        if (s.TriggerFall && s.TriggerRise)
            data ? sampler.SampleDataChange() : sampler.SampleStatusChange();
        else if (s.TriggerFall)
            data ? sampler.SampleDataFall() : sampler.SampleStatusFall();
        else
            data ? sampler.SampleDataRise() : sampler.SampleStatusRise();
        job.Outcome = sampler.Work.TimedOut ? CaptureOutcome::TimedOut : CaptureOutcome::Triggered;
    }
    // Cleared because the flag passed in may not outlive this call.
    sampler.StopFlag = nullptr;
}

CaptureOutcome MainUnit::FinishCapture()
{
    if (!m_job)
        return CaptureOutcome::NothingSampled;
    // Taking the job clears m_job, so a new capture may begin. The job, and with it the old buffer
    // after the swap, is freed on return.
    const std::unique_ptr<CaptureJob> job = std::move(m_job);
    if (job->Device)
        return FinishDeviceCapture(*job);
    // The run's results are copied to the main Sampler so they can be read after the job is gone.
    Sampler.Work = job->Sampler.Work;
    Sampler.End = job->Sampler.End;
    CaptureOutcome outcome = job->Outcome;
    const RunEnd& end = job->Sampler.End;
    AnalyzerState& state = m_analyzer.State;
    // A user stop keeps the capture only after a whole pass. Example: size 1000 with 1200 stored
    // gives Stopped, with 600 stored gives Dropped.
    if (outcome != CaptureOutcome::NothingSampled && end.Stopped) {
        const auto size = static_cast<std::int64_t>(
            std::min<std::size_t>(static_cast<std::size_t>(std::max(job->Target.Settings.BufferSize, 0)),
                                  job->Target.State.SampleBuffer.size()));
        // A full pass holds a whole capture's worth of consecutive samples, the oldest at the next slot.
        outcome = size > 0 && end.Stored >= size ? CaptureOutcome::Stopped : CaptureOutcome::Dropped;
        // NextSlot counts from 0 and RingStart from 1, so the oldest sample is one past the last
        // one written.
        job->Target.State.RingStart = static_cast<std::int32_t>(end.NextSlot) + 1;
    }
    if (outcome != CaptureOutcome::Dropped) {
        // Swapped, not copied; a dropped capture leaves the shown one untouched.
        state.SampleBuffer.swap(job->Target.State.SampleBuffer);
        state.RingStart = job->Target.State.RingStart;
        // NothingSampled keeps the job's copy of the shown rate, so a recorded rate cannot relabel
        // an unchanged capture.
        state.SampleRate = m_recordedRate && outcome != CaptureOutcome::NothingSampled ? *m_recordedRate
                                                                                       : job->Target.State.SampleRate;
        // The line set changes only when new samples came in.
        if (outcome != CaptureOutcome::NothingSampled)
            state.CaptureLines = job->Target.Settings.Input;
        ++state.CaptureSerial;
        CaptureReplaced();
    }
    // The deferred time-out notice is shown here, on the caller's thread, after the swap.
    if (job->Prompts.TimeOut)
        m_prompts.TimeOutNotice(job->Prompts.TimeOut->first, job->Prompts.TimeOut->second);
    changeTime();
    switch (outcome) {
    case CaptureOutcome::Stopped:
        View.StatusPanels[0] = "Vzorkování zastaveno";
        break;
    case CaptureOutcome::Dropped:
        View.StatusPanels[0] = "Vzorkování zastaveno, buffer se nezaplnil: záznam zahozen";
        break;
    // The default case covers free-running, triggered, timed-out and empty runs.
    default:
        View.StatusPanels[0] = "Zoom = 1";
        break;
    }
    View.GoEnabled = true;
    View.Capturing = false;
    Listener().Repaint();
    return outcome;
}

CaptureOutcome MainUnit::FinishDeviceCapture(CaptureJob& job)
{
    const DeviceCaptureResult& r = *job.Device;
    // Dropped is the default, and a Done result whose buffer cannot be taken also ends as Dropped,
    // with the memory message.
    CaptureOutcome outcome = CaptureOutcome::Dropped;
    std::string status = "Vzorkování zastaveno, buffer se nezaplnil: záznam zahozen";
    if (r.End == DeviceCaptureEnd::Done) {
        // The result is const, so this overload copies the capture before installing it.
        if (TakeImportedCapture(m_analyzer, r.Capture)) {
            outcome = r.TriggerAt ? CaptureOutcome::Triggered : CaptureOutcome::FreeRunning;
            status = "Zoom = 1";
            CaptureReplaced();
        } else {
            status = "Málo paměti pro alokaci bufferu!";
        }
    } else if (r.End == DeviceCaptureEnd::TimedOut) {
        // A timed-out device run keeps the shown capture.
        outcome = CaptureOutcome::TimedOut;
        status = "Zoom = 1";
    } else if (r.End == DeviceCaptureEnd::Failed) {
        status = "Chyba zařízení: záznam zahozen";
    }
    View.StatusPanels[0] = status;
    View.GoEnabled = true;
    View.Capturing = false;
    changeTime();
    // Hides the progress bar the device run may have shown.
    Listener().ProgressChanged(false, 0);
    Listener().Repaint();
    // The message comes last: the window is whole again behind it.
    if (r.End == DeviceCaptureEnd::TimedOut)
        m_prompts.TimeOutNotice("Vzorkování přerušeno nastaveným",
                                "časovým omezením " + std::to_string(m_analyzer.Settings.TimeOut) + "s.");
    else if (r.End == DeviceCaptureEnd::Failed)
        m_prompts.ErrorMessage(r.Message);
    else if (!r.Message.empty())
        m_prompts.Message(r.Message);
    return outcome;
}

void MainUnit::UseDevice(DeviceSource* source, DeviceChoice choice)
{
    // Entering device mode saves the port's Go state, and leaving it restores that state, since
    // the port may not be usable.
    if (source && !m_device)
        m_portGoEnabled = View.GoEnabled;
    else if (!source && m_device)
        View.GoEnabled = m_portGoEnabled;
    m_device = source;
    m_deviceChoice = std::move(choice);
    // A device can start a capture unless one already runs.
    if (m_device)
        View.GoEnabled = !m_job;
    Listener().Refresh();
}

ReadResult MainUnit::OpenCapture(const std::filesystem::path& path)
{
    if (IsImportedFile(path)) {
        std::error_code ec;
        // A path that is not a regular file returns Missing with no message.
        if (!std::filesystem::is_regular_file(path, ec))
            return ReadResult::Missing;
        std::string error;
        auto capture = ImportCapture(path, ImportOptions{}, &error);
        if (!capture) {
            m_prompts.ErrorMessage(error);
            return ReadResult::Damaged;
        }
        if (!TakeImportedCapture(m_analyzer, std::move(*capture))) {
            m_prompts.Message("Málo paměti pro alokaci bufferu!");
            return ReadResult::NoMemory;
        }
        CaptureReplaced();
        ResetViewAfterOpen();
        changeTime();
        Listener().Repaint();
        return ReadResult::Loaded;
    }
    // The reader gets AllocMemory as a callback that succeeds only on AllocResult::Ok.
    ReadCaptureContext context{m_prompts, StartedWithArgument, [this] { return AllocMemory() == AllocResult::Ok; }};
    const ReadResult result = ReadCapture(m_analyzer, path, context);
    // A refused file changed nothing; one that failed half-way may have changed the samples.
    if (result == ReadResult::Loaded || result == ReadResult::IoError)
        CaptureReplaced();
    // The view is reset whatever the result.
    ResetViewAfterOpen();
    if (result == ReadResult::Loaded) {
        // The status bar describes the capture shown, which is now the file's.
        changeTime();
        Listener().Repaint();
    }
    return result;
}

bool MainUnit::SaveCapture(const std::filesystem::path& path)
{
    return WriteCapture(m_analyzer, path, m_prompts);
}

bool MainUnit::Saveas1Click(const std::filesystem::path& path)
{
    std::error_code ec;
    // A failure to check for the file counts as absent, so no overwrite prompt is shown.
    if (std::filesystem::exists(path, ec) &&
        m_prompts.AskOverwrite({path.string(), "Soubor již existuje!", "Přepsat soubor?"}) != DialogResult::Yes)
        return false;
    return SaveCapture(path);
}

bool MainUnit::Export1Click(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        m_prompts.AskOverwrite({path.string(), "Soubor již existuje!", "Přepsat soubor?"}) != DialogResult::Yes)
        return false;
    std::string error;
    // Exported with the lines the capture was taken on, not the current input setting.
    if (ExportCapture(m_analyzer, ExportLines(m_analyzer), path, &error))
        return true;
    m_prompts.ErrorMessage(error);
    return false;
}

void MainUnit::ResetView()
{
    auto& state = m_analyzer.State;
    state.ViewFirst = 1;
    state.ViewLast = m_analyzer.Settings.BufferSize;
    state.Zoom = 1.0;
    View.Plot.Buttons.Left = true;
    View.Plot.Buttons.Right = true;
}

void MainUnit::CaptureReplaced()
{
    // Cursors are fitted to the capture's actual size, not the BufferSize setting.
    FitCursorsToCapture(View.Plot, CaptureSamples::Of(m_analyzer).Size());
}

void MainUnit::ResetViewAfterOpen()
{
    ResetView();
    View.StatusPanels[0] = "Zoom = 1";
    View.Plot.Buttons.Plus = true;
    // At zoom 1 the view cannot widen, so only zoom-in is offered.
    View.Plot.Buttons.Minus = false;
}

void MainUnit::SetListener(ViewListener* listener)
{
    m_listener = listener;
    // The main Sampler gets the listener too, so both see the same one.
    Sampler.Listener = listener;
}

void MainUnit::ApplyZoom(const ZoomView& view)
{
    ApplyView(m_analyzer.State, view);
    View.Plot.Buttons = view.Buttons;
    // While a capture runs, panel 0 tells what it waits for; its end writes the zoom again.
    if (view.ZoomText && !m_job)
        View.StatusPanels[0] = *view.ZoomText;
    Listener().Repaint();
}

void MainUnit::PlusBtClick()
{
    ApplyZoom(ZoomIn(ViewOf(m_analyzer.State, View.Plot.Buttons)));
}

void MainUnit::MinusBtClick()
{
    ApplyZoom(ZoomOut(ViewOf(m_analyzer.State, View.Plot.Buttons)));
}

void MainUnit::LeftBtClick()
{
    ApplyZoom(ShiftLeft(ViewOf(m_analyzer.State, View.Plot.Buttons), m_analyzer.Settings.ShiftStep));
}

void MainUnit::RightBtClick()
{
    ApplyZoom(ShiftRight(ViewOf(m_analyzer.State, View.Plot.Buttons), m_analyzer.Settings.ShiftStep,
                         m_analyzer.Settings.BufferSize));
}

void MainUnit::ResetBtClick()
{
    ApplyZoom(pravex::ResetView(ViewOf(m_analyzer.State, View.Plot.Buttons), m_analyzer.Settings.BufferSize));
}

void MainUnit::ZoomSelBtClick()
{
    const CursorState& c = View.Plot.Cursors;
    const CursorPair cursors{c.Cursor1Sample, c.Cursor2Sample, c.Cursor1Shown, c.Cursor2Shown};
    ApplyZoom(
        pravex::ZoomSelBtClick(ViewOf(m_analyzer.State, View.Plot.Buttons), cursors, m_analyzer.Settings.BufferSize));
}

double MainUnit::PositionAt(std::int32_t x) const
{
    // The inverse of SampleToX, without rounding.
    const AnalyzerState& state = m_analyzer.State;
    // Plot columns start at x = 31. Example: view 1..1000 with PlotRight 530 gives 500 columns and
    // 2 samples per column, so x = 81 maps to 101. Without columns the result is ViewFirst.
    const double columns = static_cast<double>(state.PlotRight) - 30.0;
    const double perColumn = (static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0) / columns;
    return columns > 0.0 ? state.ViewFirst + (x - 31.0) * perColumn : state.ViewFirst;
}

void MainUnit::WheelZoom(std::int32_t x, bool in)
{
    ApplyZoom(
        ZoomAbout(ViewOf(m_analyzer.State, View.Plot.Buttons), PositionAt(x), in, m_analyzer.Settings.BufferSize));
}

void MainUnit::PanColumns(std::int32_t columns)
{
    // The traces follow the mouse: dragging to the right brings earlier samples in.
    const double samples = PositionAt(31) - PositionAt(31 + columns);
    ApplyZoom(
        PanBy(ViewOf(m_analyzer.State, View.Plot.Buttons), RoundHalfEven(samples), m_analyzer.Settings.BufferSize));
}

void MainUnit::ZoomToColumns(std::int32_t x1, std::int32_t x2)
{
    ApplyZoom(ZoomToRange(ViewOf(m_analyzer.State, View.Plot.Buttons), RoundHalfEven(PositionAt(x1)),
                          RoundHalfEven(PositionAt(x2)), m_analyzer.Settings.BufferSize));
}

void MainUnit::EndKey()
{
    ApplyZoom(ShowEnd(ViewOf(m_analyzer.State, View.Plot.Buttons), m_analyzer.Settings.BufferSize));
}

void MainUnit::PageKey(bool forward)
{
    // A page is the visible span. Example: view 101..200 pans by 100.
    const std::int64_t n = static_cast<std::int64_t>(m_analyzer.State.ViewLast) - m_analyzer.State.ViewFirst + 1;
    ApplyZoom(PanBy(ViewOf(m_analyzer.State, View.Plot.Buttons), forward ? n : -n, m_analyzer.Settings.BufferSize));
}

bool MainUnit::JumpToEdge(int y, bool forward)
{
    const std::optional<int> channel = ChannelAt(m_analyzer, View.Plot, y);
    if (!channel)
        return false;
    const AnalyzerState& state = m_analyzer.State;
    // From the middle of the view, where the last jump put its edge.
    const std::int64_t middle = (static_cast<std::int64_t>(state.ViewFirst) + state.ViewLast + 1) / 2;
    const auto edge = forward ? NextEdge(m_analyzer, *channel, middle) : PreviousEdge(m_analyzer, *channel, middle);
    if (!edge)
        return false;
    ApplyZoom(CentreOn(ViewOf(state, View.Plot.Buttons), *edge, m_analyzer.Settings.BufferSize));
    return true;
}

void MainUnit::OverviewClick(int x, int width)
{
    ApplyZoom(StripClick(ViewOf(m_analyzer.State, View.Plot.Buttons), x, m_analyzer.Settings.BufferSize, width));
}

void MainUnit::ShowSample(std::int64_t sample)
{
    const std::int32_t size = m_analyzer.Settings.BufferSize;
    // Clamped to 1..BufferSize; a zero size still gives sample 1.
    sample = std::clamp<std::int64_t>(sample, 1, std::max(size, 1));
    CursorState& c = View.Plot.Cursors;
    // Cursor 1 moves only while time read-outs are on; otherwise the view just centres.
    if (View.Plot.Times.Enabled) {
        c.Cursor1Sample = static_cast<std::int32_t>(sample);
        c.Cursor1Shown = true;
        WriteTime(m_analyzer.State, View.Plot);
    }
    ZoomButtons buttons = View.Plot.Buttons;
    // Zoom to selection is enabled only when both cursors are shown.
    buttons.ZoomSel = c.Cursor1Shown && c.Cursor2Shown;
    ApplyZoom(CentreOn(ViewOf(m_analyzer.State, buttons), sample, size));
}

void MainUnit::timesClick()
{
    pravex::timesClick(View.Plot);
    Listener().Repaint();
}

} // namespace pravex
