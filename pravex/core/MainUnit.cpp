#include <pravex/MainUnit.h>

#include <pravex/ImportedCapture.h>

#include <pravex/ExportCapture.h>
#include <pravex/IniFileUnit.h>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace pravex {

namespace {

// The value in a field of at least two characters; always with a decimal point, since printf
// would follow the locale that the GUI toolkit sets.
std::string FieldOfTwo(double value, int decimals)
{
    std::string text(330 + static_cast<std::size_t>(std::max(decimals, 0)), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, std::max(decimals, 0));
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
    state.WinDir = options.WinDir;
    state.SettingsFile = options.SettingsFile;
    LoadSettings(m_analyzer);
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
        return StartUpResult::Refused;
    }

    SetLptPort();
    View.Cursor1Visible = false;
    View.Cursor2Visible = false;
    View.MouseButtonHeld = false;
    state.Zoom = 1.0;
    View.StatusPanels[0] = "Zoom = 1";
    state.ViewFirst = 1;
    state.ViewLast = settings.BufferSize;
    state.RingStart = 1;

    const std::int32_t keep = settings.BufferSize;
    if (options.KnownRate) {
        state.SampleRate = *options.KnownRate;
    } else {
        settings.BufferSize = options.CalibrationSamples;
        if (AllocMemory() == AllocResult::EndProgram)
            return StartUpResult::OutOfMemory;
        Sampler.SampleStatus();
        settings.BufferSize = keep;
    }
    if (AllocMemory() == AllocResult::EndProgram)
        return StartUpResult::OutOfMemory;

    std::fill_n(state.SampleBuffer.begin(),
                std::min<std::size_t>(static_cast<std::size_t>(settings.BufferSize), state.SampleBuffer.size()), 255);
    ++state.CaptureSerial;
    changeTime();
    View.DeltaTimeBlack = true;
    View.DeltaTime = "unknown";
    View.DeltaFreqz = "unknown";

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
    m_port.ReleasePort();
    SaveSettings(m_analyzer);
}

void MainUnit::SetLptPort()
{
    const auto& settings = m_analyzer.Settings;
    const std::string name = settings.PortBase == kLpt2Base ? "LPT2" : "LPT1";
    m_port.Selector = settings.PortDevice;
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
    if (settings.Input == InputMode::StatusLines)
        return;

    const std::uint16_t base = settings.PortBase;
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
    for (;;) {
        const std::int32_t requested = settings.BufferSize;
        if (m_allocator(m_analyzer)) {
            if (fromDialog) {
                // What the settings dialog does after a new size was allocated.
                changeTime();
                ResetView();
            }
            return AllocResult::Ok;
        }
        m_prompts.Message("Málo paměti pro alokaci bufferu!");
        if (requested <= kMinBufferSize) {
            EndRequested = true;
            return AllocResult::EndProgram;
        }
        // The allocator left BufferSize at the block still held; the dialog may pick a smaller one.
        const std::int32_t held = settings.BufferSize;
        if (!m_prompts.ShowSettingsDialog() || settings.BufferSize == held) {
            settings.BufferSize = held;
            // The view was set for the size asked for; it must not reach past the block held.
            auto& state = m_analyzer.State;
            state.ViewFirst = 1;
            state.ViewLast = held;
            state.Zoom = 1.0;
            return AllocResult::NotCured;
        }
        fromDialog = true;
    }
}

void MainUnit::changeTime()
{
    const double rate = m_analyzer.State.SampleRate;
    if (rate == 0.0)
        return;
    View.StatusPanels[1] =
        "Doba vzorkování: cca " + FieldOfTwo(static_cast<double>(m_analyzer.Settings.BufferSize) / rate, 1) + "s";
    View.StatusPanels[2] = "fvz = " + FieldOfTwo(rate * 0.001, 0) + "kHz";
}

std::string MainUnit::WaitingText() const
{
    const auto& s = m_analyzer.Settings;
    std::string edge;
    if (s.TriggerFall && s.TriggerRise)
        edge = "ZMĚNU na ";
    else if (s.TriggerFall)
        edge = "SESTUPNOU hranu na ";
    else if (s.TriggerRise)
        edge = "VZESTUPNOU hranu na ";

    std::string line = "některém ze vstupů...";
    if (s.Input == InputMode::DataLines) {
        if (s.TriggerSource <= 7)
            line = "\"" + DataLineName(s.TriggerSource) + "\"...";
    } else if (s.TriggerSource >= 3 && s.TriggerSource <= 7) {
        line = "\"" + std::string(StatusLineName(s.TriggerSource)) + "\"...";
    }
    return "Čekám na " + edge + line + " (max. " + std::to_string(s.TimeOut) + "s)";
}

CaptureOutcome MainUnit::GoBtClick()
{
    const auto& s = m_analyzer.Settings;
    View.GoEnabled = false;
    ResetView();
    View.StatusPanels[0] = "Vzorkuji, čekejte...";
    m_analyzer.State.RingStart = 1;

    CaptureOutcome outcome = CaptureOutcome::NothingSampled;
    const bool haveSamples = m_port.Port() != nullptr && !m_analyzer.State.SampleBuffer.empty();
    const bool data = s.Input == InputMode::DataLines;
    if (!s.TriggerEnabled) {
        m_prompts.Refresh();
        if (haveSamples) {
            if (data)
                s.ShowProgress ? Sampler.SampleDataProgress() : Sampler.SampleData();
            else
                s.ShowProgress ? Sampler.SampleStatusProgress() : Sampler.SampleStatus();
            outcome = CaptureOutcome::FreeRunning;
        }
    } else {
        View.StatusPanels[0] = WaitingText();
        m_prompts.Refresh();
        if (haveSamples && (s.TriggerFall || s.TriggerRise)) {
            if (s.TriggerFall && s.TriggerRise)
                data ? Sampler.SampleDataChange() : Sampler.SampleStatusChange();
            else if (s.TriggerFall)
                data ? Sampler.SampleDataFall() : Sampler.SampleStatusFall();
            else
                data ? Sampler.SampleDataRise() : Sampler.SampleStatusRise();
            outcome = Sampler.Work.TimedOut ? CaptureOutcome::TimedOut : CaptureOutcome::Triggered;
        }
    }
    if (outcome != CaptureOutcome::NothingSampled)
        m_analyzer.State.CaptureLines = s.Input;
    ++m_analyzer.State.CaptureSerial;
    changeTime();
    View.StatusPanels[0] = "Zoom = 1";
    View.GoEnabled = true;
    m_prompts.Repaint();
    return outcome;
}

ReadResult MainUnit::OpenCapture(const std::filesystem::path& path)
{
    if (IsImportedFile(path)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return ReadResult::Missing;
        std::string error;
        const auto capture = ImportCapture(path, ImportOptions{}, &error);
        if (!capture) {
            m_prompts.ErrorMessage(error);
            return ReadResult::Damaged;
        }
        if (!TakeImportedCapture(m_analyzer, *capture)) {
            m_prompts.Message("Málo paměti pro alokaci bufferu!");
            return ReadResult::NoMemory;
        }
        ResetViewAfterOpen();
        m_prompts.Repaint();
        return ReadResult::Loaded;
    }
    ReadCaptureContext context{m_prompts, StartedWithArgument, [this] { return AllocMemory() == AllocResult::Ok; }};
    const ReadResult result = ReadCapture(m_analyzer, path, context);
    ResetViewAfterOpen();
    return result;
}

bool MainUnit::SaveCapture(const std::filesystem::path& path)
{
    return WriteCapture(m_analyzer, path, m_prompts);
}

bool MainUnit::Saveas1Click(const std::filesystem::path& path)
{
    std::error_code ec;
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
    View.LeftEnabled = true;
    View.RightEnabled = true;
}

void MainUnit::ResetViewAfterOpen()
{
    ResetView();
    View.StatusPanels[0] = "Zoom = 1";
    View.PlusEnabled = true;
    View.MinusEnabled = false;
}

} // namespace pravex
