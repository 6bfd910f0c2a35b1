// rastrel-cli: captures from a port into an rsq file and counts changes between two marks,
// with the same rules as the window's "Sample" and "Stats".
#include <rastrel/SampleTrace.h>
#include <rastrel/TraceFiles.h>
#include <rastrel/TracerPort.h>
#include <rastrel/TracerUnit.h>

#include <portio/AnyPort.h>

#include <cli/Arguments.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace {

// Shown by the parser set up in main. The status codes it lists match Failure's 1 and the usage
// errors thrown by Seconds.
constexpr const char* kUsage =
    "usage:\n"
    "  rastrel-cli capture [--port SELECTOR] [--address HEX] [--delay D] [--period P] [--channel C]\n"
    "                      [--win2000] [--timeout S] -o FILE.rsq\n"
    "  rastrel-cli stats FILE.rsq [--mark1 A] [--mark2 B]\n"
    "  rastrel-cli --help | --version\n"
    "SELECTOR: auto (default), sim, sim:NNN (NNN ns a read), script:FILE, ppdev[:DEVICE] or direct;\n"
    "          auto without a real port is the simulated port at real speed (sim:1000).\n"
    "capture reads the texts as the settings fields would hold them (defaults 378, 1000, 0, 1);\n"
    "--timeout gives up when the trigger has not come S seconds after the start (no file written).\n"
    "stats prints the change counts and writes them to stat.txt in the current folder;\n"
    "an unset mark is -1, as in the window before the first click.\n"
    "Exit status: 0 done, 1 failed (port, file or --timeout expired), 2 bad command line.\n";

// Prints the message with the program's prefix and returns status 1, so callers can end with
// return Failure(...).
int Failure(const std::string& message)
{
    std::fprintf(stderr, "rastrel-cli: %s\n", message.c_str());
    return 1;
}

// The CLI has no dialogs: messages go to stderr.
class CliPrompts final : public rastrel::TracerPrompts
{
public:
    // With no dialogs, file-name questions get an empty answer and the color chooser gives none;
    // warnings and errors go to stderr with the same prefix as Failure.
    std::string AskOpenFileName() override { return {}; }
    std::string AskSaveFileName() override { return {}; }
    std::optional<canvas::Rgb> ChooseColor(canvas::Rgb) override { return std::nullopt; }
    void Warning(const std::string& text) override { std::fprintf(stderr, "rastrel-cli: %s\n", text.c_str()); }
    void ErrorMessage(const std::string& text) override { std::fprintf(stderr, "rastrel-cli: %s\n", text.c_str()); }
};

// A time in seconds: a positive, finite number and nothing else.
double Seconds(const std::string& text)
{
    // ParseReal bounds the value to 0 through the largest finite double; 0 is also refused because
    // Capture uses 0 for no limit. "2.5" gives 2.5, while "0" and "abc" throw a usage error.
    const auto value = cli::ParseReal(text, 0, std::numeric_limits<double>::max());
    if (!value || *value <= 0) {
        throw cli::UsageError("--timeout needs a positive number of seconds, not \"" + text + "\"");
    }
    return *value;
}

int Capture(const cli::Arguments& args)
{
    // Dereferenced without a check, relying on -o being declared Required for capture in main.
    const std::string output = *args.Value("-o");
    const auto timeoutText = args.Value("--timeout");
    const double timeout = timeoutText ? Seconds(*timeoutText) : 0; // 0: no time limit

    std::string error;
    // 0x378 is the address passed as the default; on failure the reason is left in error.
    std::optional<portio::AnyPort> port = rastrel::MakeTracerPort(args.ValueOr("--port", "auto"), 0x378, &error);
    if (!port) {
        return Failure(error);
    }
    if (!portio::ClaimPort(*port)) {
        return Failure("cannot claim " + portio::DescribePort(*port));
    }
    // Described now, because the port is moved into the unit just below and *port is no longer
    // used afterwards.
    const std::string described = portio::DescribePort(*port);

    // As the window does: the set-up at creation, then the fields' texts and "Sample".
    CliPrompts prompts;
    rastrel::TracerUnit unit(std::move(*port), prompts);
    // Order as in the window: StartUp first, then the address field's text, then the sample
    // fields.
    unit.StartUp();
    unit.txtInputPortChange(args.ValueOr("--address", "378"));
    // Every value is passed as text, with the same defaults as the window's fields, so the unit
    // applies its own parsing rules.
    const rastrel::SampleFields fields{args.ValueOr("--delay", "1000"), args.ValueOr("--period", "0"),
                                       args.ValueOr("--channel", "1"), args.Has("--win2000")};
    // Left default-constructed when there is no --timeout.
    rastrel::StopRequest stop;
    if (timeoutText) {
        using Clock = std::chrono::steady_clock;
        // Capped at a few decades, so that the conversion to clock ticks cannot overflow.
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(std::min(timeout, 1e9)));
        // The lambda copies the deadline, and the capture polls it. --timeout 2.5 stops once 2.5 s
        // have passed, and the 1e9 cap is about 31.7 years.
        stop = [deadline] { return Clock::now() >= deadline; };
    }
    const rastrel::CaptureResult result = unit.gbSampleClick(fields, stop);
    // Shut down before the result is checked, so the unit is ended on both paths.
    unit.ShutDown();
    if (result != rastrel::CaptureResult::Captured) {
        return Failure("no capture within " + *timeoutText +
                       " s: the trigger channel did not stay quiet and then change; nothing written");
    }

    // The file is written only after a full capture, so a timed-out run leaves no file.
    if (!rastrel::SaveTrace(output, unit.State().TraceBuffer, error)) {
        return Failure(error);
    }
    // %03X prints the address as the field holds it: 0x378 becomes "378".
    std::printf("%d samples of port %03X (%s) written to %s\n", rastrel::TraceSize, unit.State().inputPort,
                described.c_str(), output.c_str());
    return 0;
}

int Stats(const cli::Arguments& args)
{
    // Marks may span the whole int32 range, so the cast below loses nothing; a missing mark
    // becomes -1.
    constexpr long long low = std::numeric_limits<std::int32_t>::min();
    constexpr long long high = std::numeric_limits<std::int32_t>::max();
    const auto mark1 = static_cast<std::int32_t>(args.Integer("--mark1", low, high).value_or(-1));
    const auto mark2 = static_cast<std::int32_t>(args.Integer("--mark2", low, high).value_or(-1));

    std::string error;
    rastrel::TraceBufferType buffer{};
    // Positionals(1, 1) in main makes the file the one positional argument.
    if (!rastrel::LoadTrace(args.Positional().front(), buffer, error)) {
        return Failure(error);
    }
    // The counts are printed before stat.txt is written, so they appear even when the write fails.
    std::fputs(rastrel::FormatStats(rastrel::CountChanges(buffer, mark1, mark2)).c_str(), stdout);
    if (!rastrel::WriteStats(rastrel::StatsFileName, buffer, mark1, mark2, error)) {
        return Failure(error);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    cli::Parser parser("rastrel-cli", PROJECT_VERSION_STRING);
    parser.Usage(kUsage);
    parser.AddCommand("capture", "capture from a port into an rsq file")
        .Option("--port", "SELECTOR", "the port")
        .Option("--address", "HEX", "the port address, as the field holds it")
        .Option("--delay", "D", "checks of the quiet phase")
        .Option("--period", "P", "reads between two samples")
        .Option("--channel", "C", "the trigger channel, 1 to 8")
        .Flag("--win2000", "the Windows 2000 box ticked")
        .Option("--timeout", "S", "give up when the trigger has not come after S seconds")
        .Required("-o", "FILE.rsq", "the capture file to write");
    parser.AddCommand("stats", "count the changes between two marks")
        .Option("--mark1", "A", "the first mark")
        .Option("--mark2", "B", "the second mark")
        .Positionals("FILE.rsq", 1, 1);
    // Only capture and stats are registered, so any command other than capture runs Stats.
    return cli::Main(parser, argc, argv, [](const cli::Arguments& args) {
        if (args.Command() == "capture") {
            return Capture(args);
        }
        return Stats(args);
    });
}
