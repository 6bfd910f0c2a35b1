// pravex-cli: capture to a file, show a capture file's header, export a capture as VCD.
#include "CliPrompts.h"
#include <pravex/IniFileUnit.h>
#include <pravex/MainUnit.h>
#include <pravex/PortUnit.h>
#include <pravex/SaveAndReadPvx.h>
#include <pravex/unit4all.h>
#include <pravex/VcdExport.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using namespace pravex;

constexpr const char* Usage =
    "usage:\n"
    "  pravex-cli capture [--port SELECTOR] [--ini FILE] [--samples N] [--lines data|status] [--delay N]\n"
    "                     [--trigger off|fall|rise|change] [--source 0..8] [--pretrigger PCT] [--timeout S]\n"
    "                     [--rate HZ] -o FILE.pvx\n"
    "  pravex-cli info [--json] FILE.pvx\n"
    "  pravex-cli export FILE.pvx -o FILE.vcd [--lines data|status]\n";

/// A one-line complaint about the command line.
struct UsageError
{
    std::string Text;
};

template <class T>
T ParseNumber(std::string_view option, std::string_view text, T low, T high)
{
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as "not within" so that a NaN, which compares false with everything, is refused too.
    if (ec != std::errc{} || ptr != text.data() + text.size() || text.empty() || !(value >= low && value <= high))
        throw UsageError{std::string(option) + " wants a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + std::string(text) + "\""};
    return value;
}

InputMode ParseLines(std::string_view text)
{
    if (text == "data")
        return InputMode::DataLines;
    if (text == "status")
        return InputMode::StatusLines;
    throw UsageError{"--lines wants data or status, not \"" + std::string(text) + "\""};
}

/// Options of one command: "--name value" pairs, flags and positional arguments.
class Arguments
{
public:
    Arguments(int argc, char** argv, int first, std::vector<std::string_view> valued,
              std::vector<std::string_view> flags)
    {
        for (int i = first; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg.size() > 1 && arg[0] == '-') {
                if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
                    m_flags.emplace_back(arg);
                } else if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
                    if (i + 1 >= argc)
                        throw UsageError{std::string(arg) + " wants a value"};
                    m_values.emplace_back(arg, argv[++i]);
                } else {
                    throw UsageError{"unknown option " + std::string(arg)};
                }
            } else {
                m_positional.emplace_back(arg);
            }
        }
    }
    std::optional<std::string> Value(std::string_view name) const
    {
        std::optional<std::string> found;
        for (const auto& [key, value] : m_values) {
            if (key == name)
                found = value;
        }
        return found;
    }
    bool Flag(std::string_view name) const { return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end(); }
    const std::vector<std::string>& Positional() const { return m_positional; }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_flags;
    std::vector<std::string> m_positional;
};

/// Why a file named on the command line cannot be read, or nothing when it can.
std::optional<std::string> UnreadableFile(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (ec)
        return ec.message();
    if (status.type() == std::filesystem::file_type::directory)
        return "is a folder";
    if (status.type() != std::filesystem::file_type::regular)
        return "is not a regular file";
    if (::access(path.c_str(), R_OK) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
}

/// Why a file cannot be written at `path` (its folder missing or not writable, or the path a
/// folder), or nothing when it can; checked before a capture so that none is lost to a bad path.
std::optional<std::string> UnwritableTarget(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "is a folder";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, ec))
        return "no such folder: " + folder.string();
    // The capture is written beside the target and renamed over it, so the folder must take new files.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "folder cannot be written: " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

/// Bytes below 0x20 and 0x7F as \xNN, so that a name read from a file cannot drive the terminal.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

/// A file or port that cannot be used: one line on stderr, exit status 1.
struct FileError
{
    std::string Text;
};

std::filesystem::path DefaultSettingsFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "pravex";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "pravex";
    return std::filesystem::current_path();
}

int Capture(const Arguments& args)
{
    if (!args.Positional().empty())
        throw UsageError{"capture takes no file argument (use -o FILE.pvx)"};
    const auto output = args.Value("-o");
    if (!output)
        throw UsageError{"capture wants -o FILE.pvx"};

    // Check every option before anything touches the port.
    std::optional<std::string> port = args.Value("--port");
    std::optional<std::int32_t> samples, delay, source, pretrigger, timeout;
    std::optional<InputMode> lines;
    std::optional<std::string> trigger = args.Value("--trigger");
    std::optional<double> rate;
    if (auto v = args.Value("--samples"))
        samples = ParseNumber<std::int32_t>("--samples", *v, 1, MaxBufferSize);
    if (auto v = args.Value("--lines"))
        lines = ParseLines(*v);
    if (auto v = args.Value("--delay"))
        delay = ParseNumber<std::int32_t>("--delay", *v, 0, 10000);
    if (auto v = args.Value("--source"))
        source = ParseNumber<std::int32_t>("--source", *v, 0, 8);
    if (auto v = args.Value("--pretrigger"))
        pretrigger = ParseNumber<std::int32_t>("--pretrigger", *v, 0, 50);
    if (auto v = args.Value("--timeout"))
        timeout = ParseNumber<std::int32_t>("--timeout", *v, 0, 86400);
    if (auto v = args.Value("--rate"))
        rate = ParseNumber<double>("--rate", *v, 1e-3, 1e15);
    if (port) {
        // An unknown selector or an unreadable script is a mistake on the command line.
        std::string error;
        if (!portio::MakePort(*port, Lpt1Base, &error))
            throw UsageError{error};
    }
    if (trigger && *trigger != "off" && *trigger != "fall" && *trigger != "rise" && *trigger != "change")
        throw UsageError{"--trigger wants off, fall, rise or change, not \"" + *trigger + "\""};
    // A settings file named on the command line must be there; only the default one may be missing.
    const auto ini = args.Value("--ini");
    if (ini) {
        if (auto why = UnreadableFile(*ini))
            throw FileError{"settings file " + *ini + ": " + *why};
    }
    if (auto why = UnwritableTarget(*output))
        throw FileError{*output + ": " + *why};

    Analyzer analyzer;
    SteadyCounter counter;
    PortUnit portUnit(counter);
    cli::CliPrompts prompts;
    prompts.Port = &portUnit;
    MainUnit main(analyzer, portUnit, prompts);

    StartUpOptions options;
    options.WinDir = DefaultSettingsFolder();
    if (ini)
        options.SettingsFile = *ini;
    options.KnownRate = rate;
    std::int32_t requestedSize = 0;
    options.AdjustSettings = [&](Analyzer& a) {
        auto& s = a.Settings;
        if (port)
            s.PortDevice = *port;
        if (samples)
            s.BufferSize = *samples;
        if (lines)
            s.Input = *lines;
        if (delay)
            s.SampleDelay = *delay;
        if (source)
            s.TriggerSource = static_cast<std::uint8_t>(*source);
        if (pretrigger)
            s.PreTrigger = *pretrigger;
        if (timeout)
            s.TimeOut = *timeout;
        if (trigger) {
            s.TriggerEnabled = *trigger != "off";
            s.TriggerFall = *trigger == "fall" || *trigger == "change";
            s.TriggerRise = *trigger == "rise" || *trigger == "change";
        }
        requestedSize = s.BufferSize;
    };
    // A small capture still calibrates with the usual count; the calibration buffer is thrown away.
    switch (main.StartUp(options)) {
    case StartUpResult::Refused:
        return 1;
    case StartUpResult::OutOfMemory:
        return 1;
    case StartUpResult::Run:
        break;
    }
    if (!main.View.GoEnabled)
        return 1; // the port message said why
    if (analyzer.Settings.BufferSize != requestedSize)
        return 1; // the out-of-memory message said why
    std::cout << "port: " << portio::DescribePort(*portUnit.Port()) << '\n';
    const CaptureOutcome outcome = main.GoBtClick();
    const auto& work = main.Sampler.Work;
    switch (outcome) {
    case CaptureOutcome::FreeRunning:
        std::cout << "trigger: off\n";
        break;
    case CaptureOutcome::Triggered:
        std::cout << "trigger: fired at sample " << work.PreCount + 1 << " (" << work.LoopCount << " samples read)\n";
        break;
    case CaptureOutcome::TimedOut:
        std::cout << "trigger: timed out after " << work.LoopCount << " samples\n";
        break;
    case CaptureOutcome::NothingSampled:
        std::cout << "trigger: no edge selected, nothing sampled\n";
        break;
    }
    std::cout << "samples: " << analyzer.Settings.BufferSize << '\n';
    std::cout << "sample rate: " << FormatReal(analyzer.State.SampleRate, 2) << " Hz\n";
    if (!main.SaveCapture(*output))
        return 1;
    std::cout << "written: " << *output << '\n';
    return 0;
}

/// Reads a capture file into a fresh state; false (after one line on stderr) when it cannot.
bool Load(const std::string& path, Analyzer& analyzer, cli::CliPrompts& prompts)
{
    ReadCaptureContext context{prompts, true, {}};
    switch (ReadCapture(analyzer, path, context)) {
    case ReadResult::Loaded:
        return true;
    case ReadResult::Missing:
        std::cerr << "pravex-cli: " << path << ": " << UnreadableFile(path).value_or("no such file") << '\n';
        return false;
    default:
        return false;
    }
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

int Info(const Arguments& args)
{
    if (args.Positional().size() != 1)
        throw UsageError{"info wants one capture file"};
    Analyzer analyzer;
    cli::CliPrompts prompts;
    if (!Load(args.Positional()[0], analyzer, prompts))
        return 1;
    const auto& state = analyzer.State;
    if (args.Flag("--json")) {
        std::cout << "{\"samples\": " << analyzer.Settings.BufferSize
                  << ", \"sample_rate\": " << FormatReal(state.SampleRate, 6) << ", \"ring_start\": " << state.RingStart
                  << ", \"names\": [";
        for (std::size_t n = 0; n < 8; ++n)
            std::cout << (n ? ", " : "") << JsonString(state.Graph.Lines[n].Name);
        std::cout << "], \"colors\": [";
        for (std::size_t n = 0; n < 8; ++n)
            std::cout << (n ? ", " : "") << JsonString(ColorToText(state.Graph.Lines[n].Color));
        std::cout << "], \"background\": " << JsonString(ColorToText(state.Graph.Background))
                  << ", \"cursor_color\": " << JsonString(ColorToText(state.CursorColor)) << "}\n";
        return 0;
    }
    std::cout << "samples: " << analyzer.Settings.BufferSize << '\n'
              << "sample rate: " << FormatReal(state.SampleRate, 2) << " Hz\n"
              << "ring start: " << state.RingStart << '\n';
    for (std::size_t n = 0; n < 8; ++n)
        std::cout << "line " << n << ": name \"" << Printable(state.Graph.Lines[n].Name) << "\", colour "
                  << ColorToText(state.Graph.Lines[n].Color) << '\n';
    std::cout << "background: " << ColorToText(state.Graph.Background) << '\n'
              << "cursor colour: " << ColorToText(state.CursorColor) << '\n';
    return 0;
}

int Export(const Arguments& args)
{
    if (args.Positional().size() != 1)
        throw UsageError{"export wants one capture file"};
    const auto output = args.Value("-o");
    if (!output)
        throw UsageError{"export wants -o FILE.vcd"};
    const InputMode lines = args.Value("--lines") ? ParseLines(*args.Value("--lines")) : InputMode::DataLines;
    Analyzer analyzer;
    cli::CliPrompts prompts;
    if (!Load(args.Positional()[0], analyzer, prompts))
        return 1;
    std::string error;
    if (!WriteVcd(analyzer, lines, *output, &error)) {
        std::cerr << "pravex-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << Usage;
        return 2;
    }
    const std::string_view command = argv[1];
    try {
        if (command == "capture") {
            return Capture(Arguments(argc, argv, 2,
                                     {"--port", "--ini", "--samples", "--lines", "--delay", "--trigger", "--source",
                                      "--pretrigger", "--timeout", "--rate", "-o"},
                                     {}));
        }
        if (command == "info")
            return Info(Arguments(argc, argv, 2, {}, {"--json"}));
        if (command == "export")
            return Export(Arguments(argc, argv, 2, {"-o", "--lines"}, {}));
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << Usage;
            return 0;
        }
        throw UsageError{"unknown command " + std::string(command)};
    } catch (const UsageError& e) {
        std::cerr << "pravex-cli: " << e.Text << '\n';
        return 2;
    } catch (const FileError& e) {
        std::cerr << "pravex-cli: " << e.Text << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        // The last resort: the allocation points report it themselves. No allocation here.
        std::fputs("pravex-cli: Málo paměti pro alokaci bufferu!\n", stderr);
        return 1;
    }
}
