// pravex-cli: capture to a file, show a capture file's header, export a capture as VCD or a sigrok session.
#include "CliPrompts.h"
#include <pravex/DecoderLibrary.h>
#include <pravex/DeviceSource.h>
#include <pravex/ExportCapture.h>
#include <pravex/ImportedCapture.h>
#include <pravex/IniFileUnit.h>
#include <pravex/MainUnit.h>
#include <pravex/Measure.h>
#include <pravex/PortUnit.h>
#include <pravex/SaveAndReadPvx.h>
#include <pravex/SigrokDevice.h>
#include <pravex/SigrokExport.h>
#include <pravex/unit4all.h>
#include <pravex/VcdExport.h>

#include <cli/Arguments.h>
#include <cli/JsonString.h>
#include <platform/AppFolders.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using namespace pravex;

// The text the parser shows as usage, given to it in MakeParser. It lists every command and the
// options each takes, including the --channels and --rate choices for files from another analyzer.
constexpr const char* kUsage =
    "usage:\n"
    "  pravex-cli capture [--port SELECTOR] [--ini FILE] [--samples N] [--lines data|status] [--delay N]\n"
    "                     [--trigger off|fall|rise|change] [--source 0..8] [--pretrigger PCT] [--timeout S]\n"
    "                     [--rate HZ] -o FILE.pvx\n"
    "  pravex-cli capture --device DRIVER[:conn=...][:KEY=VALUE]... [--rate HZ] [--samples N]\n"
    "                     [--channels A,B,...] [--trigger ...] [--source 0..8] [--pretrigger PCT]\n"
    "                     [--timeout S] -o FILE.pvx|FILE.sr\n"
    "  pravex-cli devices [--json]\n"
    "  pravex-cli info [--json] FILE\n"
    "  pravex-cli export FILE -o FILE.vcd|FILE.sr [--lines data|status]\n"
    "  pravex-cli measure FILE [--from SAMPLE] [--to SAMPLE] [--lines data|status] [--json]\n"
    "  pravex-cli decode FILE -P DECODER[:CHANNEL=LINE][:OPTION=VALUE]... [-P ...] [--json]\n"
    "  pravex-cli decode --list [--json]\n"
    "  FILE is a capture (.pvx), a sigrok session (.sr) or a Value Change Dump (.vcd); the latter two take\n"
    "  [--channels A,B,...] (at most 8 of the file's channels, by name or number) and [--rate HZ]\n"
    "  pravex-cli --help | --version\n";

// Only the exact words "data" and "status" are taken; for example "Data" or an empty value throws
// a UsageError that quotes the text given. Export and Measure call this early, before a file is
// read, only to have a bad value refused.
InputMode ParseLines(std::string_view text)
{
    if (text == "data")
        return InputMode::DataLines;
    if (text == "status")
        return InputMode::StatusLines;
    throw cli::UsageError("--lines wants data or status, not \"" + std::string(text) + "\"");
}

// Any mode other than DataLines is named "status"; used for the "lines" field of info.
const char* LinesName(InputMode lines)
{
    return lines == InputMode::DataLines ? "data" : "status";
}

/// Why a file named on the command line cannot be read, or nothing when it can.
std::optional<std::string> UnreadableFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The non-throwing overload is used, so a path that cannot be examined gives a message instead
    // of an exception.
    const auto status = std::filesystem::status(path, ec);
    // A missing path is tested before the error code, so it reads "no such file" rather than the
    // system's text for the lookup failure.
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (ec)
        return ec.message();
    if (status.type() == std::filesystem::file_type::directory)
        return "is a folder";
    // Sockets, FIFOs and devices are refused here, before the read permission is asked for.
    if (status.type() != std::filesystem::file_type::regular)
        return "is not a regular file";
    // access checks the permission the process really has, so a file that exists but cannot be
    // opened is reported now rather than halfway through a command.
    if (::access(path.c_str(), R_OK) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
}

/// Why a file cannot be written at `path` (its folder missing or not writable, or the path a
/// folder), or nothing when it can; checked before a capture so that none is lost to a bad path.
std::optional<std::string> UnwritableTarget(const std::filesystem::path& path)
{
    // With the error code given, a path that cannot be examined simply counts as not a folder; the
    // parent checks below then decide.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "is a folder";
    // A bare name such as "out.pvx" has no parent, so the current folder is checked; for
    // "caps/out.pvx" it is "caps".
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
    // Escapes the backslash as well, as \x5C, so that an escape in the output cannot be mistaken
    // for a literal backslash in the name. For example, ESC becomes "\x1B". Bytes from 0x80 up
    // pass unchanged, so UTF-8 names stay readable.
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\') {
            // "\xNN" is four characters plus the terminator, which fits in 8.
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
    // The whole message after "pravex-cli: "; the command lambda in main catches the FileError,
    // prints this text and returns 1.
    std::string Text;
};

/// The per-user settings folder; the current folder when the system does not tell one.
std::filesystem::path DefaultSettingsFolder()
{
    // When the system gives no configuration folder, the folder the command was started in holds
    // pravex.ini.
    const platform::AppFolders folders("pravex", platform::SystemEnvironment{});
    if (!folders.ConfigFolder().empty())
        return folders.ConfigFolder();
    return std::filesystem::current_path();
}

// Declared ahead because Capture hands --device runs to DeviceCapture, which is defined after it.
std::vector<std::string> ChannelList(const cli::Arguments& args);
int DeviceCapture(const cli::Arguments& args);

// Checks every option, the port selector and both files first. Then StartUp runs with the command
// line's overrides, the capture runs, and the result is saved to -o. It returns 1 when start-up,
// the port, the buffer size or the save fails; the message in each case comes from the prompts or
// from StartUp.
int Capture(const cli::Arguments& args)
{
    // A device capture takes its own path entirely; --channels without --device is refused because
    // only a device has more channels to choose from.
    if (args.Has("--device"))
        return DeviceCapture(args);
    if (args.Has("--channels"))
        throw cli::UsageError("--channels goes with --device");
    // -o is declared Required for capture in MakeParser, so it is dereferenced below without a
    // check.
    const auto output = args.Value("-o");

    // Check every option before anything touches the port.
    std::optional<std::string> port = args.Value("--port");
    // Each option is an optional value: one not given stays empty and leaves the setting StartUp
    // holds. Because the tests below check presence, an explicit 0 (for example --delay 0) is
    // still applied.
    const auto samples = args.Integer("--samples", 1, kMaxBufferSize);
    std::optional<InputMode> lines;
    if (auto v = args.Value("--lines"))
        lines = ParseLines(*v);
    const auto delay = args.Integer("--delay", 0, 10000);
    const auto source = args.Integer("--source", 0, 8);
    const auto pretrigger = args.Integer("--pretrigger", 0, 50);
    const auto timeout = args.Integer("--timeout", 0, 86400);
    const std::optional<std::string> trigger = args.Value("--trigger");
    // Zero, negative, NaN and infinite rates are refused: every time in the capture divides by it.
    const auto rate = args.Real("--rate", 1e-3, 1e15);
    if (port) {
        // An unknown selector or an unreadable script is a mistake on the command line.
        std::string error;
        // The port made here is only tested and then dropped. The selector text itself reaches the
        // analyzer through PortDevice in AdjustSettings.
        if (!portio::MakePort(*port, kLpt1Base, &error))
            throw cli::UsageError(error);
    }
    if (trigger && *trigger != "off" && *trigger != "fall" && *trigger != "rise" && *trigger != "change")
        throw cli::UsageError("--trigger wants off, fall, rise or change, not \"" + *trigger + "\"");
    // A settings file named on the command line must be there; only the default one may be missing.
    const auto ini = args.Value("--ini");
    // An explicit --ini that is missing or unreadable is a file error; without --ini, the default
    // settings file may be absent.
    if (ini) {
        if (auto why = UnreadableFile(*ini))
            throw FileError{"settings file " + *ini + ": " + *why};
    }
    // Checked before the port is used, so a capture is never taken only to fail at the save.
    if (auto why = UnwritableTarget(*output))
        throw FileError{*output + ": " + *why};

    Analyzer analyzer;
    SteadyCounter counter;
    PortUnit portUnit(counter);
    CliPrompts prompts;
    // Lets a port error message carry the port unit's last claim error; portUnit outlives prompts'
    // use of it within this function.
    prompts.Port = &portUnit;
    MainUnit main(analyzer, portUnit, prompts);

    StartUpOptions options;
    options.WinDir = DefaultSettingsFolder();
    if (ini)
        options.SettingsFile = *ini;
    // An empty rate leaves KnownRate empty; a given rate skips the measurement of the sampling
    // speed.
    options.KnownRate = rate;
    // The rate given is the capture's: what a run on a scripted port measures is only how fast this
    // machine plays the script back.
    options.RecordKnownRate = true;
    // The buffer size once all overrides are applied. Compared with the size StartUp leaves, it
    // tells whether the buffer had to shrink.
    std::int32_t requestedSize = 0;
    // Handed to StartUp with the analyzer. It captures the parsed options by reference; they live
    // until Capture returns, after StartUp is done with it.
    options.AdjustSettings = [&](Analyzer& a) {
        auto& s = a.Settings;
        if (port)
            s.PortDevice = *port;
        if (samples)
            s.BufferSize = static_cast<std::int32_t>(*samples);
        if (lines)
            s.Input = *lines;
        if (delay)
            s.SampleDelay = static_cast<std::int32_t>(*delay);
        if (source)
            s.TriggerSource = static_cast<std::uint8_t>(*source);
        if (pretrigger)
            s.PreTrigger = static_cast<std::int32_t>(*pretrigger);
        if (timeout)
            s.TimeOut = static_cast<std::int32_t>(*timeout);
        // The mapping: off gives no trigger and neither edge; fall gives the falling edge; rise
        // gives the rising edge; change gives both edges with the trigger enabled.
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
    // GoEnabled is false when the port cannot be used, so no capture is attempted.
    if (!main.View.GoEnabled)
        return 1; // the port message said why
    // A smaller buffer than requested means the allocation was cut back, and a capture of the
    // wrong length is not written.
    if (analyzer.Settings.BufferSize != requestedSize)
        return 1; // the out-of-memory message said why
    // Dereferences the port without a check; reached only after GoEnabled shows the port can be
    // used.
    std::cout << "port: " << portio::DescribePort(*portUnit.Port()) << '\n';
    // Runs the capture itself; the sampler's work record then holds the trigger position and the
    // count read.
    const CaptureOutcome outcome = main.GoBtClick();
    const auto& work = main.Sampler.Work;
    switch (outcome) {
    case CaptureOutcome::FreeRunning:
        std::cout << "trigger: off\n";
        break;
    case CaptureOutcome::Triggered:
        // Counted from 0, as measure, the exports and the window's panel count samples.
        std::cout << "trigger: fired at sample " << work.PreCount << " (" << work.LoopCount << " samples read)\n";
        break;
    case CaptureOutcome::TimedOut:
        std::cout << "trigger: timed out after " << work.LoopCount << " samples\n";
        break;
    case CaptureOutcome::NothingSampled:
        std::cout << "trigger: no edge selected, nothing sampled\n";
        break;
    case CaptureOutcome::Stopped:
    // These outcomes print no trigger line, but the sample count is still reported and the capture
    // still saved.
    case CaptureOutcome::Dropped:
        break; // nothing stops a capture from the command line
    }
    std::cout << "samples: " << analyzer.Settings.BufferSize << '\n';
    std::cout << "sample rate: " << FormatReal(analyzer.State.SampleRate, 2) << " Hz\n";
    // SaveCapture reports its own failure, so only the exit status is set here.
    if (!main.SaveCapture(*output))
        return 1;
    std::cout << "written: " << *output << '\n';
    return 0;
}

// Splits --channels at commas, keeping each item's text as given. For example, "a,b," gives [a,
// b], because a trailing comma leaves nothing after it. ",a" or "a,,b" meets an empty item and is
// refused. An empty value gives an empty list, as if the option were absent.
std::vector<std::string> ChannelList(const cli::Arguments& args)
{
    std::vector<std::string> channels;
    if (const auto v = args.Value("--channels")) {
        std::string_view rest = *v;
        while (!rest.empty()) {
            // A last item without a comma gives npos, which the min turns into the rest's length,
            // so the item is taken whole.
            const std::size_t comma = std::min(rest.find(','), rest.size());
            if (comma == 0)
                throw cli::UsageError("--channels wants names or numbers separated by commas");
            channels.emplace_back(rest.substr(0, comma));
            // The min keeps the removal from running past the end when the item was the last one.
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
    }
    return channels;
}

/// The choices --channels and --rate give for another analyzer's file.
ImportOptions ImportOptionsOf(const cli::Arguments& args)
{
    // The same rate range as a parallel-port capture; an empty rate leaves the import to use its
    // own default.
    ImportOptions options;
    options.Channels = ChannelList(args);
    options.Rate = args.Real("--rate", 1e-3, 1e15);
    return options;
}

/// "capture --device": one capture from a device libsigrok drives, written as .pvx or .sr.
int DeviceCapture(const cli::Arguments& args)
{
    // -o is required by the parser, and --device is present because Capture sends only such runs
    // here.
    const auto output = args.Value("-o");
    std::string error;
    const auto spec = ParseDeviceSpec(*args.Value("--device"), &error);
    if (!spec)
        throw cli::UsageError(error);
    // The device path reads no settings file and samples no port lines, so these options would be
    // silently ignored; they are refused instead.
    for (const char* portOnly : {"--port", "--lines", "--delay", "--ini"}) {
        if (args.Has(portOnly))
            throw cli::UsageError(std::string(portOnly) + " is for the parallel port, not --device");
    }
    DeviceChoice choice;
    choice.Spec = *spec;
    choice.Channels = ChannelList(args);
    // The device rate is a whole number of hertz from 1 to 10^12, unlike the real-valued rate of a
    // port capture.
    if (const auto rate = args.Integer("--rate", 1, 1'000'000'000'000LL))
        choice.Rate = static_cast<std::uint64_t>(*rate);
    // Starts from default settings: no settings file is read for a device, so only the options
    // given here change them.
    AnalyzerSettings settings;
    if (const auto samples = args.Integer("--samples", 1, kMaxBufferSize))
        settings.BufferSize = static_cast<std::int32_t>(*samples);
    if (const auto source = args.Integer("--source", 0, 8))
        settings.TriggerSource = static_cast<std::uint8_t>(*source);
    if (const auto pretrigger = args.Integer("--pretrigger", 0, 50))
        settings.PreTrigger = static_cast<std::int32_t>(*pretrigger);
    if (const auto timeout = args.Integer("--timeout", 0, 86400))
        settings.TimeOut = static_cast<std::int32_t>(*timeout);
    if (const auto trigger = args.Value("--trigger")) {
        if (*trigger != "off" && *trigger != "fall" && *trigger != "rise" && *trigger != "change")
            throw cli::UsageError("--trigger wants off, fall, rise or change, not \"" + *trigger + "\"");
        settings.TriggerEnabled = *trigger != "off";
        settings.TriggerFall = *trigger == "fall" || *trigger == "change";
        settings.TriggerRise = *trigger == "rise" || *trigger == "change";
    }
    // Checked before the device is opened, so a capture is not lost to a bad target path.
    if (auto why = UnwritableTarget(*output))
        throw FileError{*output + ": " + *why};

    SigrokDevice backend;
    DeviceSource source(backend);
    const DeviceCaptureResult result = source.Capture(choice, settings);
    // Any end other than Done is a failure with its message; Done may still carry a message,
    // printed as a warning before the capture is kept.
    if (result.End != DeviceCaptureEnd::Done) {
        std::cerr << "pravex-cli: " << result.Message << '\n';
        return 1;
    }
    if (!result.Message.empty())
        std::cerr << "pravex-cli: " << result.Message << '\n';
    Analyzer analyzer;
    analyzer.Settings = settings;
    // Fails only for memory, hence the same out-of-memory line the rest of the program prints.
    if (!TakeImportedCapture(analyzer, result.Capture)) {
        std::cerr << "pravex-cli: Málo paměti pro alokaci bufferu!\n";
        return 1;
    }
    std::cout << "device: " << DeviceSpecText(choice.Spec) << '\n';
    if (result.TriggerAt)
        std::cout << "trigger: fired at sample " << *result.TriggerAt << '\n';
    else
        std::cout << "trigger: off\n";
    std::cout << "samples: " << analyzer.Settings.BufferSize << '\n';
    std::cout << "sample rate: " << FormatReal(analyzer.State.SampleRate, 2) << " Hz\n";
    const std::filesystem::path path = *output;
    // A path IsImportedFile recognises is written through ExportCapture from the data lines; any
    // other path is written as the program's own capture file.
    if (IsImportedFile(path)) {
        if (!ExportCapture(analyzer, InputMode::DataLines, path, &error)) {
            std::cerr << "pravex-cli: " << error << '\n';
            return 1;
        }
    } else {
        CliPrompts prompts;
        if (!WriteCapture(analyzer, path, prompts))
            return 1;
    }
    std::cout << "written: " << *output << '\n';
    return 0;
}

/// "devices": what a scan of every driver finds.
int Devices(const cli::Arguments& args)
{
    SigrokDevice backend;
    DeviceError fault;
    // nullptr asks for every driver; a fault does not stop the listing of what was found.
    const auto found = backend.Scan(nullptr, &fault);
    const bool json = args.Has("--json");
    if (json)
        std::cout << "[";
    bool first = true;
    for (const DeviceInfo& d : found) {
        if (json) {
            std::cout << (first ? "" : ", ") << "{\"driver\": " << cli::JsonString(d.Spec.Driver)
                      << ", \"model\": " << cli::JsonString(d.Model) << ", \"conn\": " << cli::JsonString(d.Spec.Conn)
                      << ", \"channels\": [";
            for (std::size_t n = 0; n < d.Channels.size(); ++n)
                std::cout << (n ? ", " : "") << cli::JsonString(d.Channels[n]);
            std::cout << "], \"rates\": ";
            // A non-zero step means the driver gives a range (min, max, step); otherwise the rates
            // are a list, possibly empty.
            if (d.Rates.Step != 0) {
                std::cout << "{\"min\": " << d.Rates.Min << ", \"max\": " << d.Rates.Max
                          << ", \"step\": " << d.Rates.Step << "}";
            } else {
                std::cout << "[";
                for (std::size_t n = 0; n < d.Rates.Rates.size(); ++n)
                    std::cout << (n ? ", " : "") << d.Rates.Rates[n];
                std::cout << "]";
            }
            std::cout << ", \"max_samples\": " << d.MaxSamples << "}";
        } else {
            std::cout << d.Spec.Driver << (d.Spec.Conn.empty() ? "" : ":conn=" + d.Spec.Conn) << "  " << d.Model
                      << "\n  channels: ";
            for (std::size_t n = 0; n < d.Channels.size(); ++n)
                std::cout << (n ? " " : "") << d.Channels[n];
            std::cout << "\n  rates: " << d.Rates.Text() << '\n';
        }
        // Keeps the JSON separator off the first element only.
        first = false;
    }
    if (json)
        std::cout << "]\n";
    else if (found.empty())
        std::cout << "no devices found\n";
    // A scan fault goes to stderr after the list, and the exit status stays 0, so what was found
    // is still usable.
    if (fault.Fault != DeviceFault::None)
        std::cerr << "pravex-cli: " << DeviceFaultText({}, fault) << '\n';
    return 0;
}

/// Reads a capture file (ours, a sigrok session or a VCD) into a fresh state; false (after one line
/// on stderr) when it cannot. With headerOnly another analyzer's file gives its size, rate and names
/// without its samples being unpacked. Another analyzer's file that --channels does not choose from
/// and that cannot be taken whole gives the channels `wanted` names, when there are any and the file
/// has them.
bool Load(const cli::Arguments& args, Analyzer& analyzer, CliPrompts& prompts, bool headerOnly = false,
          const std::vector<std::string>& wanted = {})
{
    // info, export and measure take exactly one FILE by their parser setup, and Decode checks for
    // one before calling, so index 0 exists.
    const std::string& path = args.Positional()[0];
    if (IsImportedFile(path)) {
        ImportOptions options = ImportOptionsOf(args);
        options.HeaderOnly = headerOnly;
        // Readability is checked up front only for another analyzer's file; for the program's own
        // file, ReadCapture reports Missing itself.
        if (const auto why = UnreadableFile(path)) {
            std::cerr << "pravex-cli: " << path << ": " << *why << '\n';
            return false;
        }
        std::string error;
        auto capture = ImportCapture(path, options, &error);
        // The retry with the decoders' channel names happens only when the first import failed,
        // --channels was not given and there are names. The first error is kept: if the retry
        // fails too, the original reason is reported.
        if (!capture && options.Channels.empty() && !wanted.empty()) {
            options.Channels = wanted;
            std::string ignored;
            capture = ImportCapture(path, options, &ignored);
        }
        if (!capture) {
            std::cerr << "pravex-cli: " << error << '\n';
            return false;
        }
        // Import notes reach stderr even for a header-only read, so info shows them as well.
        for (const std::string& note : capture->Notes)
            std::cerr << "pravex-cli: " << note << '\n';
        if (headerOnly) {
            TakeImportedHeader(analyzer, *capture);
            return true;
        }
        // The capture is moved into the analyzer; failure can only be memory.
        if (!TakeImportedCapture(analyzer, std::move(*capture))) {
            std::cerr << "pravex-cli: Málo paměti pro alokaci bufferu!\n";
            return false;
        }
        return true;
    }
    ReadCaptureContext context{prompts, true, {}};
    switch (ReadCapture(analyzer, path, context)) {
    case ReadResult::Loaded:
        return true;
    case ReadResult::Missing:
        // When the file looks readable, UnreadableFile returns nothing and the message falls back
        // to "no such file".
        std::cerr << "pravex-cli: " << path << ": " << UnreadableFile(path).value_or("no such file") << '\n';
        return false;
    // The remaining results return false with no line here.
    default:
        return false;
    }
}

int Info(const cli::Arguments& args)
{
    Analyzer analyzer;
    CliPrompts prompts;
    // Header only: for another analyzer's file, samples are not unpacked, so info stays quick even
    // on a large dump.
    if (!Load(args, analyzer, prompts, true))
        return 1;
    const auto& state = analyzer.State;
    if (args.Has("--json")) {
        std::cout << "{\"samples\": " << analyzer.Settings.BufferSize
                  << ", \"sample_rate\": " << FormatReal(state.SampleRate, 6) << ", \"ring_start\": " << state.RingStart
                  << ", \"names\": [";
        // All eight lines are listed, named or not. JSON strings go through JsonString, and the
        // text form goes through Printable.
        for (std::size_t n = 0; n < 8; ++n)
            std::cout << (n ? ", " : "") << cli::JsonString(state.Graph.Lines[n].Name);
        std::cout << "], \"colors\": [";
        for (std::size_t n = 0; n < 8; ++n)
            std::cout << (n ? ", " : "") << cli::JsonString(ColorToText(state.Graph.Lines[n].Color));
        std::cout << "], \"background\": " << cli::JsonString(ColorToText(state.Graph.Background))
                  << ", \"cursor_color\": " << cli::JsonString(ColorToText(state.CursorColor))
                  << ", \"lines\": " << (state.CaptureLines ? cli::JsonString(LinesName(*state.CaptureLines)) : "null")
                  << "}\n";
        return 0;
    }
    std::cout << "samples: " << analyzer.Settings.BufferSize << '\n'
              << "sample rate: " << FormatReal(state.SampleRate, 2) << " Hz\n"
              << "ring start: " << state.RingStart << '\n';
    for (std::size_t n = 0; n < 8; ++n)
        std::cout << "line " << n << ": name \"" << Printable(state.Graph.Lines[n].Name) << "\", colour "
                  << ColorToText(state.Graph.Lines[n].Color) << '\n';
    std::cout << "background: " << ColorToText(state.Graph.Background) << '\n'
              << "cursor colour: " << ColorToText(state.CursorColor) << '\n'
              << "lines: " << (state.CaptureLines ? LinesName(*state.CaptureLines) : "not recorded") << '\n';
    return 0;
}

/// The lines named on the command line, else those the capture file records, else the data lines
/// (files written before the line mode was recorded).
InputMode LinesOf(const cli::Arguments& args, const Analyzer& analyzer)
{
    // Parses --lines again; Export and Measure have already refused a bad value before loading.
    if (const auto v = args.Value("--lines"))
        return ParseLines(*v);
    return analyzer.State.CaptureLines.value_or(InputMode::DataLines);
}

int Export(const cli::Arguments& args)
{
    const auto output = args.Value("-o");
    // The result is dropped; this only turns a bad --lines into a usage error before a possibly
    // large file is read.
    if (const auto v = args.Value("--lines"))
        ParseLines(*v); // a bad value is a usage error before the file is read
    Analyzer analyzer;
    CliPrompts prompts;
    if (!Load(args, analyzer, prompts))
        return 1;
    const InputMode lines = LinesOf(args, analyzer);
    std::string error;
    // ExportCapture picks the format from the output path and reports its own reason, which is
    // printed on one line.
    if (!ExportCapture(analyzer, lines, *output, &error)) {
        std::cerr << "pravex-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

/// A number for JSON: the shortest text that reads back as the same double.
std::string JsonNumber(double value)
{
    // NaN and infinities have no JSON spelling, so they become null.
    if (!std::isfinite(value))
        return "null";
    char text[32];
    // to_chars without a format gives the shortest text that reads back as the same double; 32
    // characters exceed the longest such text.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string JsonWidths(const WidthFigures& w, double rate)
{
    // Widths are counted in samples and reported in seconds; for example, 250 samples at 1e6 Hz
    // gives 0.00025.
    const auto seconds = [&](double samples) { return JsonNumber(samples / rate); };
    // With no widths there is no mean, so every figure is null; Mean() is dereferenced only when
    // Count is above zero.
    if (w.Count == 0)
        return "{\"min\": null, \"max\": null, \"mean\": null, \"count\": 0}";
    return "{\"min\": " + seconds(static_cast<double>(w.Min)) + ", \"max\": " + seconds(static_cast<double>(w.Max)) +
           ", \"mean\": " + seconds(*w.Mean()) + ", \"count\": " + std::to_string(w.Count) + "}";
}

std::string TextWidths(const WidthFigures& w, double rate)
{
    // The text form is "min / max / mean (count)", or "-" when the line had no such width.
    if (w.Count == 0)
        return "-";
    return FormatSeconds(static_cast<double>(w.Min) / rate) + " / " + FormatSeconds(static_cast<double>(w.Max) / rate) +
           " / " + FormatSeconds(*w.Mean() / rate) + " (" + std::to_string(w.Count) + ")";
}

// Loads the whole capture, checks the range against its size, and reports one block per line
// measured. The --lines value is checked before the load and the range after it, because the
// range's default end needs the capture's size.
int Measure(const cli::Arguments& args)
{
    if (const auto v = args.Value("--lines"))
        ParseLines(*v);
    // Both ends are bounded by kMaxImportSamples here; the bound set by the capture's own size is
    // applied once it is loaded.
    const auto from = args.Integer("--from", 0, static_cast<std::int64_t>(kMaxImportSamples));
    const auto to = args.Integer("--to", 0, static_cast<std::int64_t>(kMaxImportSamples));
    Analyzer analyzer;
    CliPrompts prompts;
    if (!Load(args, analyzer, prompts))
        return 1;
    const InputMode lines = LinesOf(args, analyzer);
    const CaptureSamples samples = CaptureSamples::Of(analyzer);
    const std::int64_t first = from.value_or(0);
    const std::int64_t end = to.value_or(samples.Size());
    // The two checks give different messages. For a capture of 1000 samples: --from 300 --to 200
    // is reported as from-after-to. --from 200 --to 1500 fails the second check. --from 1200 alone
    // (end 1000) also fails the second check.
    if (from && to && first > end)
        throw cli::UsageError("--from " + std::to_string(first) + " is after --to " + std::to_string(end));
    if (first > samples.Size() || end > samples.Size() || first > end)
        throw cli::UsageError("the range " + std::to_string(first) + ".." + std::to_string(end) +
                              " does not lie in the capture's " + std::to_string(samples.Size()) + " samples");
    const double rate = analyzer.State.SampleRate;
    const auto figures = MeasureRange(samples, first, end);
    // The status lines start at bit 3, so bits 0 to 2 are not reported for a status capture.
    const int lowest = lines == InputMode::DataLines ? 0 : 3;
    const bool json = args.Has("--json");
    if (json) {
        std::cout << "{\"rate\": " << JsonNumber(rate) << ", \"samples\": " << (end - first) << ", \"channels\": [";
    } else {
        std::cout << "samples " << first << ".." << end << " (" << (end - first) << ") at " << FormatReal(rate, 2)
                  << " Hz\n";
    }
    for (int bit = lowest; bit < 8; ++bit) {
        const ChannelFigures& f = figures[static_cast<std::size_t>(bit)];
        const std::string name = ReportedName(analyzer.State.Graph, lines, bit);
        const auto frequency = f.Frequency(rate);
        const auto duty = f.Duty();
        if (json) {
            // The separator depends on bit > lowest because the first channel is bit 0 or bit 3,
            // not always 0.
            std::cout << (bit > lowest ? ", " : "") << "{\"index\": " << bit << ", \"name\": " << cli::JsonString(name)
                      << ", \"rising\": " << f.Rising << ", \"falling\": " << f.Falling
                      << ", \"high\": " << JsonWidths(f.High, rate) << ", \"low\": " << JsonWidths(f.Low, rate)
                      << ", \"period\": " << JsonWidths(f.Period, rate)
                      << ", \"frequency\": " << (frequency ? JsonNumber(*frequency) : "null")
                      << ", \"duty\": " << (duty ? JsonNumber(*duty) : "null") << "}";
            // The JSON form is complete for this line; the text form below is skipped.
            continue;
        }
        std::cout << "line " << bit << " \"" << Printable(name) << "\": rising " << f.Rising << ", falling "
                  << f.Falling << "\n  high min/max/mean " << TextWidths(f.High, rate) << "\n  low min/max/mean "
                  << TextWidths(f.Low, rate) << "\n  period min/max/mean " << TextWidths(f.Period, rate)
                  << "\n  frequency " << (frequency ? FormatHertz(*frequency) : "-") << ", duty "
                  << (duty ? FormatReal(*duty * 100.0, 2) + " %" : "-") << '\n';
    }
    if (json)
        std::cout << "]}\n";
    return 0;
}

std::string JsonStrings(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + cli::JsonString(texts[i]);
    return out + "]";
}

int ListDecoders(const cli::Arguments& args, DecoderLibrary& library)
{
    std::string error;
    // An empty list is taken as a failure, and the error text List gives is printed.
    const auto decoders = library.List(&error);
    if (decoders.empty()) {
        std::cerr << "pravex-cli: " << error << '\n';
        return 1;
    }
    const bool json = args.Has("--json");
    if (json)
        std::cout << "[";
    for (std::size_t d = 0; d < decoders.size(); ++d) {
        const DecoderInfo& info = decoders[d];
        std::vector<std::string> channels;
        std::vector<std::string> optional;
        for (const auto& c : info.Channels)
            channels.push_back(c.Id);
        for (const auto& c : info.OptionalChannels)
            optional.push_back(c.Id);
        // In JSON each decoder becomes one object, with the channel ids, the options and their
        // allowed values, and the inputs it takes.
        if (json) {
            std::cout << (d ? ",\n " : "") << "{\"id\": " << cli::JsonString(info.Id)
                      << ", \"name\": " << cli::JsonString(info.LongName)
                      << ", \"description\": " << cli::JsonString(info.Description)
                      << ", \"channels\": " << JsonStrings(channels)
                      << ", \"optional_channels\": " << JsonStrings(optional) << ", \"options\": [";
            for (std::size_t o = 0; o < info.Options.size(); ++o) {
                const DecoderOption& opt = info.Options[o];
                std::cout << (o ? ", " : "") << "{\"id\": " << cli::JsonString(opt.Id)
                          << ", \"default\": " << cli::JsonString(opt.Default)
                          << ", \"values\": " << JsonStrings(opt.Values) << "}";
            }
            std::cout << "], \"inputs\": " << JsonStrings(info.Inputs) << "}";
            continue;
        }
        std::cout << info.Id << " - " << info.LongName << ": " << info.Description << '\n';
        std::string line;
        for (const auto& c : channels)
            line += (line.empty() ? "" : ", ") + c;
        for (const auto& c : optional)
            line += (line.empty() ? "" : ", ") + c + " (optional)";
        if (!line.empty())
            std::cout << "  channels: " << line << '\n';
        // The inputs are shown only when they are anything other than exactly "logic", that is,
        // when the decoder reads another decoder's output.
        if (info.Inputs.size() != 1 || info.Inputs[0] != "logic") {
            line.clear();
            for (const auto& i : info.Inputs)
                line += (line.empty() ? "" : ", ") + i;
            std::cout << "  stacks on: " << line << '\n';
        }
        for (const DecoderOption& opt : info.Options) {
            std::cout << "  option " << opt.Id << " (default " << opt.Default;
            if (!opt.Values.empty()) {
                line.clear();
                for (const auto& v : opt.Values)
                    line += (line.empty() ? "" : "|") + v;
                std::cout << "; " << line;
            }
            std::cout << "): " << opt.Description << '\n';
        }
    }
    if (json)
        std::cout << "]\n";
    return 0;
}

int Decode(const cli::Arguments& args)
{
    DecoderLibrary library;
    // The library is started first, so a library that cannot start fails every decode command,
    // --list included.
    if (library.StartError()) {
        std::cerr << "pravex-cli: " << *library.StartError() << '\n';
        return 1;
    }
    if (args.Has("--list")) {
        // --list and a decode run are exclusive; mixing them is a usage error rather than a silent
        // choice.
        if (!args.Positional().empty() || args.Has("-P"))
            throw cli::UsageError("decode --list takes no FILE and no -P");
        return ListDecoders(args, library);
    }
    if (args.Positional().empty())
        throw cli::UsageError("decode needs FILE");
    DecodeRequest request;
    // The -P values keep their command-line order, which is the order of the stack.
    for (const std::string& text : args.Values("-P")) {
        std::string error;
        auto spec = ParseDecoderRequest(text, &error);
        if (!spec)
            throw cli::UsageError(error);
        request.Stack.push_back(std::move(*spec));
    }
    if (request.Stack.empty())
        throw cli::UsageError("decode needs -P DECODER");
    // A file of more than 8 channels gives those the decoders name, as the other analyzer's tools take them.
    std::vector<std::string> named;
    // Collects the lines the decoders are told to read. Only settings whose key is a required or
    // optional channel id of the decoder count, and each line name is kept once, in first-seen
    // order. For example, in -P X:a=L1:opt=5, where a is a channel of X and opt is not, only L1 is
    // taken. Unknown decoders are skipped here.
    for (const DecoderRequest& spec : request.Stack) {
        const auto info = library.Find(spec.Decoder);
        if (!info)
            continue;
        for (const auto& [key, value] : spec.Settings) {
            const auto isKey = [&key](const DecoderChannel& c) { return c.Id == key; };
            if ((std::any_of(info->Channels.begin(), info->Channels.end(), isKey) ||
                 std::any_of(info->OptionalChannels.begin(), info->OptionalChannels.end(), isKey)) &&
                std::find(named.begin(), named.end(), value) == named.end())
                named.push_back(value);
        }
    }
    Analyzer analyzer;
    CliPrompts prompts;
    // The collected names are Load's fallback channel choice for a file that cannot be taken
    // whole.
    if (!Load(args, analyzer, prompts, false, named))
        return 1;
    // Another analyzer's file holds the lines its channels were taken to; ours holds all eight.
    const auto& state = analyzer.State;
    std::uint8_t held = 0xFF;
    if (IsImportedFile(args.Positional()[0])) {
        held = 0;
        for (std::size_t n = 0; n < 8; ++n)
            if (!state.Graph.Lines[n].Name.empty())
                held = static_cast<std::uint8_t>(held | 1u << n);
    }
    // Captures state by reference and held by value; both stay valid, since Stream returns before
    // this function does.
    request.Line = [&state, held](const std::string& name, std::string* why) {
        return FindLine(state.Graph, held, name, why);
    };
    // Each annotation is written as it comes: the output of a long capture needs no memory of its own.
    const bool json = args.Has("--json");
    const std::vector<std::string> names = InstanceNames(request.Stack);
    bool first = true;
    std::string line;
    // One reused string per annotation keeps memory flat on long captures. The JSON array is
    // opened by the first annotation. The text form shows only the first text, passed through
    // Printable like the row.
    const auto write = [&](const Annotation& a) {
        const std::string& instance = names[a.Instance];
        line.clear();
        if (json) {
            line += first ? "[" : ",\n ";
            line += "{\"start\": " + std::to_string(a.Start) + ", \"end\": " + std::to_string(a.End) +
                    ", \"decoder\": " + cli::JsonString(a.Decoder) + ", \"instance\": " + cli::JsonString(instance) +
                    ", \"row\": " + cli::JsonString(a.Row) + ", \"texts\": " + JsonStrings(a.Texts) + "}";
        } else {
            line += std::to_string(a.Start) + "-" + std::to_string(a.End) + " " + instance + " " + Printable(a.Row) +
                    ": " + Printable(a.Texts.empty() ? std::string() : a.Texts.front()) + "\n";
        }
        std::cout << line;
        first = false;
    };
    std::string error;
    // On failure, a JSON array already begun is closed, and stdout is flushed before the error
    // line. If nothing was written, no JSON is printed at all.
    if (!library.Stream(request, CaptureSamples::Of(analyzer), analyzer.State.SampleRate, write, &error)) {
        if (json && !first)
            std::cout << "]\n"; // what was written stays a whole array
        std::cout.flush();
        std::cerr << "pravex-cli: " << error << '\n';
        return 1;
    }
    // With no annotations, JSON output is an empty array, and text output is nothing.
    if (json)
        std::cout << (first ? "[]\n" : "]\n");
    return 0;
}

constexpr const char* kChannelsHelp = "the channels of a .sr or .vcd file to take (names or numbers, at most 8)";
constexpr const char* kRateHelp = "samples a second for a .vcd file (default: its smallest time step)";

// Declares each command's options for the parser. decode takes zero or one FILE so that --list can
// run without one; it checks for FILE itself.
cli::Parser MakeParser()
{
    cli::Parser parser("pravex-cli", PROJECT_VERSION_STRING);
    parser.Usage(kUsage);
    parser.AddCommand("capture", "capture into a file")
        .Option("--port", "SELECTOR", "the port: auto, sim, sim:NNN, script:FILE, ppdev[:DEVICE] or direct")
        .Option("--ini", "FILE", "the settings file (default: pravex.ini in the settings folder)")
        .Option("--samples", "N", "samples to capture, 1 to 10000000")
        .Option("--lines", "data|status", "the lines to sample")
        .Option("--delay", "N", "delay count between samples, 0 to 10000")
        .Option("--trigger", "off|fall|rise|change", "the trigger edge")
        .Option("--source", "0..8", "the trigger line, 8 for any line")
        .Option("--pretrigger", "PCT", "percent of the buffer before the trigger, 0 to 50")
        .Option("--timeout", "S", "seconds to wait for the trigger, 0 to 86400")
        .Option("--rate", "HZ",
                "take HZ as the measured rate instead of calibrating (with --device: the device's rate)")
        .Option("--device", "DRIVER[:conn=...][:KEY=VALUE]...", "capture from a device libsigrok drives")
        .Option("--channels", "A,B,...", "with --device: up to 8 of its logic channels, by name or number")
        .Required("-o", "FILE.pvx", "the capture file to write (with --device also FILE.sr)");
    parser.AddCommand("devices", "list the devices libsigrok finds").Flag("--json", "as JSON");
    parser.AddCommand("info", "show a capture file's header")
        .Flag("--json", "as JSON")
        .Option("--channels", "A,B,...", kChannelsHelp)
        .Option("--rate", "HZ", kRateHelp)
        .Positionals("FILE", 1, 1);
    parser.AddCommand("export", "write a capture as a Value Change Dump or a sigrok session")
        .Required("-o", "FILE.vcd|FILE.sr", "the file to write (.sr: a sigrok session)")
        .Option("--lines", "data|status", "the lines to export (default: those the capture was sampled from)")
        .Option("--channels", "A,B,...", kChannelsHelp)
        .Option("--rate", "HZ", kRateHelp)
        .Positionals("FILE", 1, 1);
    parser.AddCommand("measure", "edges, pulse widths, periods, frequency and duty cycle of every line")
        .Option("--from", "SAMPLE", "the first sample (0 = the oldest), default 0")
        .Option("--to", "SAMPLE", "the sample after the last, default the end of the capture")
        .Option("--lines", "data|status", "the lines to measure (default: those the capture was sampled from)")
        .Flag("--json", "as JSON")
        .Option("--channels", "A,B,...", kChannelsHelp)
        .Option("--rate", "HZ", kRateHelp)
        .Positionals("FILE", 1, 1);
    parser.AddCommand("decode", "decode protocols with the installed decoders")
        .Repeated("-P", "DECODER[:KEY=VALUE]...",
                  "a decoder with its channels (CHANNEL=LINE) and options; "
                  "more -P stack on the one before (one reading the lines decodes beside it)")
        .Flag("--list", "list the installed decoders")
        .Flag("--json", "as JSON")
        .Option("--channels", "A,B,...", kChannelsHelp)
        .Option("--rate", "HZ", kRateHelp)
        .Positionals("FILE", 0, 1);
    return parser;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // Built inside the try, so an allocation failure while the parser is set up still ends
        // with the one-line message.
        const cli::Parser parser = MakeParser();
        // "pravex-cli help" has always shown the usage too.
        if (argc == 2 && std::string_view(argv[1]) == "help") {
            std::cout << parser.HelpText();
            return 0;
        }
        // The command names are dispatched in order, and any command not matched above runs
        // Export. FileError is turned into its message and status 1 inside the lambda.
        return cli::Main(parser, argc, argv, [](const cli::Arguments& args) {
            try {
                if (args.Command() == "capture")
                    return Capture(args);
                if (args.Command() == "info")
                    return Info(args);
                if (args.Command() == "devices")
                    return Devices(args);
                if (args.Command() == "measure")
                    return Measure(args);
                if (args.Command() == "decode")
                    return Decode(args);
                return Export(args);
            } catch (const FileError& e) {
                std::cerr << "pravex-cli: " << e.Text << '\n';
                return 1;
            }
        });
    } catch (const std::bad_alloc&) {
        // The last resort: the allocation points report it themselves. No allocation here.
        std::fputs("pravex-cli: Málo paměti pro alokaci bufferu!\n", stderr);
        // The message is a literal written with fputs, so reporting a failed allocation allocates
        // nothing more.
        return 1;
    }
}
