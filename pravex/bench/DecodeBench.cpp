// Decoding a long UART capture with the protocol decoder library, compared like with like in one run:
//
// - DecodeProcesses: whole processes on the same sigrok session file, `pravex-cli decode` against
//   `sigrok-cli`, both writing their text to a file, alternated (which goes first swaps each round) over
//   several rounds. Counters: x_min, x_median, x_max (our wall time over sigrok-cli's in each round),
//   mem_x (our peak resident memory over sigrok-cli's, the largest of the rounds; polled every 10 ms),
//   pravex_s, sigrok_s, pravex_mb, sigrok_mb (medians and peaks), load (the 1-minute load average
//   before the rounds).
// - LibraryVsFloor: in this process, what the window does (`DecoderLibrary::Stream` into the compact
//   `AnnotationList`) and what pravex-cli does (`Stream`, each annotation handed on) against a floor,
//   the decoder library fed the same samples in the same blocks with a callback that only counts;
//   alternated in each round. Counters: window_x_min/median/max and stream_x_min/median/max (our time
//   over the floor's), window_bytes (what the window keeps an annotation), floor_s, load.
//
// The capture: 10,000,000 samples at 1 MS/s (10 s) of a 115200-baud 8N1 line on d0, about 8.7
// samples a bit, carrying text lines such as a device's log prints, one idle byte time between lines.
// PRAVEX_DECODE_ROUNDS sets the number of rounds (default 3).
#include <pravex/DecodeResult.h>
#include <pravex/DecoderLibrary.h>
#include <pravex/Measure.h>
#include <pravex/SigrokExport.h>

#include <testing/TempDir.h>

#include <benchmark/benchmark.h>
#include <libsigrokdecode/libsigrokdecode.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace pravex;

constexpr std::int32_t kSamples = 10'000'000;
constexpr double kRate = 1e6;
constexpr double kBaud = 115200.0;
constexpr const char* kUart = "uart:rx=d0:baudrate=115200";

/// The capture's samples, logical order from index 0; every line but d0 stays high.
const std::vector<std::uint8_t>& Capture()
{
    static const std::vector<std::uint8_t> samples = [] {
        std::vector<std::uint8_t> out(kSamples, 0xFF);
        const double perBit = kRate / kBaud;
        double bitTime = 20.0; // in bits from the start; idle before the first frame
        const auto edgeAt = [perBit](double bits) { return static_cast<std::int64_t>(std::llround(bits * perBit)); };
        const auto put = [&out, &edgeAt](double from, bool high) {
            const std::int64_t a = std::min<std::int64_t>(edgeAt(from), kSamples);
            const std::int64_t b = std::min<std::int64_t>(edgeAt(from + 1.0), kSamples);
            for (std::int64_t k = a; k < b; ++k)
                out[static_cast<std::size_t>(k)] = high ? 0xFF : 0xFE;
        };
        for (unsigned line = 0; edgeAt(bitTime + 10.0) < kSamples; ++line) {
            char text[80];
            const int length = std::snprintf(text, sizeof text, "#%06u T=%4.1f C U=%5.2f V I=%4u mA state=%s\r\n", line,
                                             20.0 + (line % 97) * 0.1, 11.5 + (line % 53) * 0.02, 100 + line % 900,
                                             line % 7 ? "RUN" : "IDLE");
            for (int i = 0; i < length && edgeAt(bitTime + 10.0) < kSamples; ++i) {
                const auto byte = static_cast<std::uint8_t>(text[i]);
                put(bitTime, false);
                for (int bit = 0; bit < 8; ++bit)
                    put(bitTime + 1.0 + bit, (byte >> bit) & 1u);
                bitTime += 10.0; // the stop bit is the idle level already there
            }
            bitTime += 10.0;
        }
        return out;
    }();
    return samples;
}

DecodeRequest UartRequest()
{
    DecodeRequest request;
    request.Stack.push_back(*ParseDecoderRequest(kUart, nullptr));
    request.Line = [](const std::string& name, std::string*) { return LineBit(TGraph{}, name); };
    return request;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

int Rounds()
{
    const char* text = std::getenv("PRAVEX_DECODE_ROUNDS");
    const int rounds = text ? std::atoi(text) : 3;
    return std::clamp(rounds, 1, 50);
}

double LoadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

/// min, median and max of the values into counters prefix_min, prefix_median, prefix_max.
void Spread(benchmark::State& state, const std::string& prefix, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    state.counters[prefix + "_min"] = values.front();
    state.counters[prefix + "_median"] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    state.counters[prefix + "_max"] = values.back();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// Exports the capture as a sigrok session into `dir`; the path, or nullopt with a reason in *error.
std::optional<std::string> WriteSession(const testsupport::TempDir& dir, std::string* error)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = kSamples;
    analyzer.State.SampleBuffer = Capture();
    analyzer.State.SampleBuffer.resize(kSamples + kBufferMargin);
    analyzer.State.SampleRate = kRate;
    const std::string path = dir.File("uart.sr");
    if (!WriteSigrokSession(analyzer, InputMode::DataLines, path, error))
        return std::nullopt;
    return path;
}

struct ProcessRun
{
    double Seconds = 0.0;
    double PeakMegabytes = 0.0;
    bool Ok = false;
};

/// Runs a program with its standard output into `output`; its wall time and peak resident memory.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ProcessRun run;
    const auto began = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    // The child's own peak, read from its memory's high-water mark while it runs: the rusage of a child
    // started from this process also counts this process's memory, which the child shared until exec.
    int status = 0;
    std::uint64_t peakKilobytes = 0;
    for (;;) {
        if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
            char line[256];
            unsigned long long kilobytes = 0;
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "VmHWM: %llu kB", &kilobytes) == 1)
                    peakKilobytes = std::max<std::uint64_t>(peakKilobytes, kilobytes);
            std::fclose(f);
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.Seconds = Seconds(began);
    run.PeakMegabytes = static_cast<double>(peakKilobytes) / 1024.0;
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::size_t LineCount(const std::string& path)
{
    std::size_t lines = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            lines += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
        std::fclose(f);
    }
    return lines;
}

void BM_DecodeProcesses(benchmark::State& state)
{
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) {
        state.SkipWithError("sigrok-cli is not installed (Debian package sigrok-cli): no comparison");
        return;
    }
    const testsupport::TempDir dir("decode-bench");
    std::string error;
    const auto path = WriteSession(dir, &error);
    if (!path) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The text goes to files: through a pipe our reading would be timed as much as their decoding.
    const std::string ours = dir.File("pravex.txt");
    const std::string theirs = dir.File("sigrok.txt");
    const std::vector<std::string> pravex = {PRAVEX_CLI, "decode", *path, "-P", kUart};
    const std::vector<std::string> sigrok = {"sigrok-cli", "-i", *path, "-P", kUart};
    for (auto _ : state) {
        state.counters["load"] = LoadAverage();
        std::vector<double> ratios, pravexSeconds, sigrokSeconds;
        double pravexPeak = 0.0, sigrokPeak = 0.0, memoryRatio = 0.0;
        for (int round = 0; round < Rounds(); ++round) {
            ProcessRun a, b;
            if (round % 2 == 0) {
                a = RunProcess(pravex, ours);
                b = RunProcess(sigrok, theirs);
            } else {
                b = RunProcess(sigrok, theirs);
                a = RunProcess(pravex, ours);
            }
            if (!a.Ok || !b.Ok) {
                state.SkipWithError(a.Ok ? "sigrok-cli failed" : "pravex-cli decode failed");
                return;
            }
            ratios.push_back(a.Seconds / b.Seconds);
            pravexSeconds.push_back(a.Seconds);
            sigrokSeconds.push_back(b.Seconds);
            pravexPeak = std::max(pravexPeak, a.PeakMegabytes);
            sigrokPeak = std::max(sigrokPeak, b.PeakMegabytes);
            memoryRatio = std::max(memoryRatio, a.PeakMegabytes / b.PeakMegabytes);
        }
        Spread(state, "x", ratios);
        state.counters["pravex_s"] = Median(pravexSeconds);
        state.counters["sigrok_s"] = Median(sigrokSeconds);
        state.counters["pravex_mb"] = pravexPeak;
        state.counters["sigrok_mb"] = sigrokPeak;
        state.counters["mem_x"] = memoryRatio;
    }
    const std::size_t ourLines = LineCount(ours);
    if (ourLines != LineCount(theirs))
        state.SkipWithError("pravex-cli and sigrok-cli wrote different numbers of annotations");
    state.counters["annotations"] = static_cast<double>(ourLines);
}

void CountAnnotation(srd_proto_data* /*pdata*/, void* data)
{
    ++*static_cast<std::size_t*>(data);
}

/// The least the decoder library costs for these samples: the same decoder and blocks, a callback that
/// only counts. Needs the library started (a DecoderLibrary alive); the time, or nullopt.
std::optional<double> Floor(std::size_t* annotations)
{
    srd_session* session = nullptr;
    if (srd_session_new(&session) != SRD_OK)
        return std::nullopt;
    GHashTable* options = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, (GDestroyNotify)g_variant_unref);
    g_hash_table_insert(options, g_strdup("baudrate"), g_variant_ref_sink(g_variant_new_int64(115200)));
    GHashTable* channels = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, (GDestroyNotify)g_variant_unref);
    g_hash_table_insert(channels, g_strdup("rx"), g_variant_ref_sink(g_variant_new_int32(0)));
    const auto began = Clock::now();
    srd_decoder_inst* inst = srd_inst_new(session, "uart", options);
    bool ok = inst && srd_inst_channel_set_all(inst, channels) == SRD_OK;
    *annotations = 0;
    ok = ok && srd_pd_output_callback_add(session, SRD_OUTPUT_ANN, &CountAnnotation, annotations) == SRD_OK;
    ok = ok && srd_session_metadata_set(session, SRD_CONF_SAMPLERATE,
                                        g_variant_new_uint64(static_cast<std::uint64_t>(kRate))) == SRD_OK;
    ok = ok && srd_session_start(session) == SRD_OK;
    const auto& data = Capture();
    constexpr std::int64_t kBlock = std::int64_t{1} << 16;
    for (std::int64_t first = 0; ok && first < kSamples; first += kBlock) {
        const std::int64_t count = std::min(kBlock, kSamples - first);
        ok = srd_session_send(session, static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(first + count),
                              data.data() + first, static_cast<std::uint64_t>(count), 1) == SRD_OK;
    }
    srd_session_destroy(session);
    const double seconds = Seconds(began);
    g_hash_table_destroy(options);
    g_hash_table_destroy(channels);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

void BM_LibraryVsFloor(benchmark::State& state)
{
    DecoderLibrary library;
    if (library.StartError()) {
        state.SkipWithError(library.StartError()->c_str());
        return;
    }
    const auto& data = Capture();
    const CaptureSamples samples(data.data(), kSamples, 1);
    const DecodeRequest request = UartRequest();
    for (auto _ : state) {
        state.counters["load"] = LoadAverage();
        std::vector<double> runRatios, streamRatios, floors;
        std::size_t kept = 0, streamed = 0, counted = 0;
        double windowBytes = 0.0;
        for (int round = 0; round < Rounds(); ++round) {
            // The floor between our two, so that each of ours has it beside it under the same load.
            std::string error;
            auto began = Clock::now();
            AnnotationList list;
            const bool windowOk = library.Stream(
                request, samples, kRate, [&list](const Annotation& a) { list.push_back(a); }, &error);
            list.Finish();
            const double run = Seconds(began);
            windowBytes =
                static_cast<double>(list.MemoryBytes()) / static_cast<double>(std::max<std::size_t>(list.size(), 1));
            const auto floor = Floor(&counted);
            streamed = 0;
            began = Clock::now();
            const bool ok = library.Stream(
                request, samples, kRate, [&streamed](const Annotation&) { ++streamed; }, &error);
            const double stream = Seconds(began);
            if (!windowOk || !ok || !floor) {
                state.SkipWithError(floor ? error.c_str() : "the floor's decoding failed");
                return;
            }
            kept = list.size();
            runRatios.push_back(run / *floor);
            streamRatios.push_back(stream / *floor);
            floors.push_back(*floor);
        }
        Spread(state, "window_x", runRatios);
        state.counters["window_bytes"] = windowBytes;
        Spread(state, "stream_x", streamRatios);
        state.counters["floor_s"] = Median(floors);
        if (kept != counted || streamed != counted)
            state.SkipWithError("the library and the floor gave different numbers of annotations");
        state.counters["annotations"] = static_cast<double>(counted);
    }
}

} // namespace

BENCHMARK(BM_LibraryVsFloor)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DecodeProcesses)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
