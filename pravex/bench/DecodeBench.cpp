// Decoding a long UART capture with the protocol decoder library: our Run against sigrok-cli reading
// the same samples from the sigrok session we export, both measured in this run.
//
// The capture: 10,000,000 samples at 1 MS/s (10 s) of a 115200-baud 8N1 line on d0, about 8.7
// samples a bit, carrying text lines such as a device's log prints, one idle byte time between lines.
//
// Counters: annotations, annotations_per_s, ns_per_sample, cpu_s; the sigrok-cli case also gives
// x_sigrok_cli and x_sigrok_cli_cpu, our wall and CPU time over sigrok-cli's (below 1: we are faster).
#include <pravex/DecoderLibrary.h>
#include <pravex/Measure.h>
#include <pravex/SigrokExport.h>

#include <testing/TempDir.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

/// User and system time of this process's threads (RUSAGE_SELF) or of its waited-for children.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The library case's wall and CPU time an iteration, for the ratios.
std::optional<double> g_runSeconds;
std::optional<double> g_runCpuSeconds;

// Rates from our own clock: the sigrok-cli case spends its time in a child process, and the library
// decodes in threads of its own, neither of which the benchmark's CPU time sees. cpu_s is the CPU
// time the decoding took in all threads.
void Report(benchmark::State& state, std::size_t annotations, double seconds, double cpuSeconds)
{
    state.counters["cpu_s"] = cpuSeconds;
    state.counters["annotations"] = static_cast<double>(annotations);
    state.counters["annotations_per_s"] = static_cast<double>(annotations) / seconds;
    state.counters["ns_per_sample"] = seconds * 1e9 / kSamples;
}

void BM_DecodeUart(benchmark::State& state)
{
    DecoderLibrary library;
    if (library.StartError()) {
        state.SkipWithError(library.StartError()->c_str());
        return;
    }
    const auto& data = Capture();
    const CaptureSamples samples(data.data(), kSamples, 1);
    const DecodeRequest request = UartRequest();
    std::size_t annotations = 0;
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto began = Clock::now();
    for (auto _ : state) {
        std::string error;
        const auto result = library.Run(request, samples, kRate, &error);
        if (!result) {
            state.SkipWithError(error.c_str());
            return;
        }
        annotations = result->size();
        benchmark::DoNotOptimize(result->data());
    }
    const double seconds = Seconds(began) / static_cast<double>(state.iterations());
    const double cpuSeconds = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / static_cast<double>(state.iterations());
    g_runSeconds = seconds;
    g_runCpuSeconds = cpuSeconds;
    Report(state, annotations, seconds, cpuSeconds);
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

void BM_SigrokCliUart(benchmark::State& state)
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
    // Its output goes to a file: sigrok-cli writes each annotation with a write call of its own,
    // which through a pipe would time our reading as much as its decoding.
    const std::string output = dir.File("annotations.txt");
    const std::string command = "sigrok-cli -i '" + *path + "' -P " + kUart + " > '" + output + "'";
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    const auto began = Clock::now();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sigrok-cli failed");
            return;
        }
    }
    const double seconds = Seconds(began) / static_cast<double>(state.iterations());
    const double cpuSeconds = (CpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / static_cast<double>(state.iterations());
    if (g_runSeconds && g_runCpuSeconds) {
        state.counters["x_sigrok_cli"] = *g_runSeconds / seconds;
        state.counters["x_sigrok_cli_cpu"] = *g_runCpuSeconds / cpuSeconds;
    }
    // One line an annotation.
    std::size_t annotations = 0;
    std::ifstream lines(output, std::ios::binary);
    for (std::string line; std::getline(lines, line);)
        ++annotations;
    Report(state, annotations, seconds, cpuSeconds);
}

} // namespace

BENCHMARK(BM_DecodeUart)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SigrokCliUart)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
