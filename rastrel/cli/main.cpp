// rastrel-cli: captures from a port into an rsq file and counts changes between two marks,
// with the same rules as the window's "Sample" and "Stats".
#include <rastrel/SampleTrace.h>
#include <rastrel/TraceFiles.h>
#include <rastrel/TracerPort.h>
#include <rastrel/TracerUnit.h>

#include <portio/AnyPort.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage:\n"
    "  rastrel-cli capture [--port SELECTOR] [--address HEX] [--delay D] [--period P] [--channel C]\n"
    "                      [--win2000] [--timeout S] -o FILE.rsq\n"
    "  rastrel-cli stats FILE.rsq [--mark1 A] [--mark2 B]\n"
    "SELECTOR: auto (default), sim, sim:NNN (NNN ns a read), script:FILE, ppdev[:DEVICE] or direct;\n"
    "          auto without a real port is the simulated port at real speed (sim:1000).\n"
    "capture reads the texts as the settings fields would hold them (defaults 378, 1000, 0, 1);\n"
    "--timeout gives up when the trigger has not come S seconds after the start (no file written).\n"
    "stats prints the change counts and writes them to stat.txt in the current folder;\n"
    "an unset mark is -1, as in the window before the first click.\n";

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "rastrel-cli: %s\n%s", message.c_str(), Usage);
    return 2;
}

int Failure(const std::string& message)
{
    std::fprintf(stderr, "rastrel-cli: %s\n", message.c_str());
    return 1;
}

// Options of the form "--name VALUE" (and bare flags); the rest are positional.
struct Arguments
{
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    std::vector<std::string> positional;

    std::optional<std::string> Get(std::string_view name) const
    {
        for (const auto& [key, value] : options) {
            if (key == name) {
                return value;
            }
        }
        return std::nullopt;
    }
    bool Has(std::string_view flag) const
    {
        for (const auto& f : flags) {
            if (f == flag) {
                return true;
            }
        }
        return false;
    }
};

std::optional<Arguments> Parse(int argc, char** argv, const std::vector<std::string_view>& valued,
                               const std::vector<std::string_view>& bare, std::string& error)
{
    Arguments args;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool known = false;
        for (const auto name : valued) {
            if (arg == name) {
                if (i + 1 >= argc) {
                    error = std::string(arg) + " needs a value";
                    return std::nullopt;
                }
                args.options.emplace_back(std::string(arg), argv[++i]);
                known = true;
            }
        }
        for (const auto name : bare) {
            if (arg == name) {
                args.flags.emplace_back(arg);
                known = true;
            }
        }
        if (!known) {
            if (arg.size() > 1 && arg[0] == '-') {
                error = "unknown option " + std::string(arg);
                return std::nullopt;
            }
            args.positional.emplace_back(arg);
        }
    }
    return args;
}

// The CLI has no dialogs: messages go to stderr.
class CliPrompts final : public rastrel::TracerPrompts
{
public:
    std::string AskOpenFileName() override { return {}; }
    std::string AskSaveFileName() override { return {}; }
    std::optional<canvas::Rgb> ChooseColor(canvas::Rgb) override { return std::nullopt; }
    void Warning(const std::string& text) override { std::fprintf(stderr, "rastrel-cli: %s\n", text.c_str()); }
    void ErrorMessage(const std::string& text) override { std::fprintf(stderr, "rastrel-cli: %s\n", text.c_str()); }
};

// A time in seconds: a positive, finite number and nothing else.
std::optional<double> ParseSeconds(const std::string& text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

int Capture(int argc, char** argv)
{
    std::string error;
    const auto args = Parse(argc, argv, {"--port", "--address", "--delay", "--period", "--channel", "--timeout", "-o"},
                            {"--win2000"}, error);
    if (!args) {
        return UsageError(error);
    }
    if (!args->positional.empty()) {
        return UsageError("unexpected argument " + args->positional.front());
    }
    const auto output = args->Get("-o");
    if (!output) {
        return UsageError("capture needs -o FILE.rsq");
    }
    std::optional<double> timeout;
    if (const auto text = args->Get("--timeout")) {
        timeout = ParseSeconds(*text);
        if (!timeout) {
            return UsageError("--timeout needs a positive number of seconds, not \"" + *text + "\"");
        }
    }

    std::optional<portio::AnyPort> port = rastrel::MakeTracerPort(args->Get("--port").value_or("auto"), 0x378, &error);
    if (!port) {
        return Failure(error);
    }
    if (!portio::ClaimPort(*port)) {
        return Failure("cannot claim " + portio::DescribePort(*port));
    }
    const std::string described = portio::DescribePort(*port);

    // As the window does: the set-up at creation, then the fields' texts and "Sample".
    CliPrompts prompts;
    rastrel::TracerUnit unit(std::move(*port), prompts);
    unit.StartUp();
    unit.txtInputPortChange(args->Get("--address").value_or("378"));
    const rastrel::SampleFields fields{args->Get("--delay").value_or("1000"), args->Get("--period").value_or("0"),
                                       args->Get("--channel").value_or("1"), args->Has("--win2000")};
    rastrel::StopRequest stop;
    if (timeout) {
        using Clock = std::chrono::steady_clock;
        // Capped at a few decades, so that the conversion to clock ticks cannot overflow.
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(std::min(*timeout, 1e9)));
        stop = [deadline] { return Clock::now() >= deadline; };
    }
    const rastrel::CaptureResult result = unit.gbSampleClick(fields, stop);
    unit.ShutDown();
    if (result != rastrel::CaptureResult::Captured) {
        return Failure("no capture within " + *args->Get("--timeout") +
                       " s: the trigger channel did not stay quiet and then change; nothing written");
    }

    if (!rastrel::SaveTrace(*output, unit.State().TraceBuffer, error)) {
        return Failure(error);
    }
    std::printf("%d samples of port %03X (%s) written to %s\n", rastrel::TraceSize, unit.State().inputPort,
                described.c_str(), output->c_str());
    return 0;
}

std::optional<std::int32_t> ParseMark(const std::string& text)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int Stats(int argc, char** argv)
{
    std::string error;
    const auto args = Parse(argc, argv, {"--mark1", "--mark2"}, {}, error);
    if (!args) {
        return UsageError(error);
    }
    if (args->positional.size() != 1) {
        return UsageError("stats needs one capture file");
    }
    std::int32_t marks[2] = {-1, -1};
    const char* names[2] = {"--mark1", "--mark2"};
    for (int k = 0; k < 2; ++k) {
        if (const auto text = args->Get(names[k])) {
            const auto mark = ParseMark(*text);
            if (!mark) {
                return UsageError(std::string(names[k]) + " needs a whole number, not \"" + *text + "\"");
            }
            marks[k] = *mark;
        }
    }

    rastrel::TraceBufferType buffer{};
    if (!rastrel::LoadTrace(args->positional.front(), buffer, error)) {
        return Failure(error);
    }
    std::fputs(rastrel::FormatStats(rastrel::CountChanges(buffer, marks[0], marks[1])).c_str(), stdout);
    if (!rastrel::WriteStats(rastrel::StatsFileName, buffer, marks[0], marks[1], error)) {
        return Failure(error);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return UsageError("no command");
    }
    const std::string_view command = argv[1];
    if (command == "capture") {
        return Capture(argc, argv);
    }
    if (command == "stats") {
        return Stats(argc, argv);
    }
    if (command == "--help" || command == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    return UsageError("unknown command " + std::string(command));
}
