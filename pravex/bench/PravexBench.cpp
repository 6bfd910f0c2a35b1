// Capture loops against the floor (a bare loop that only reads the same port and stores) and
// memset of the same buffer, all measured in this run; then the capture files and VCD export.
//
// Counters: ns_per_sample, and x_floor = time per sample over the floor's time per sample with the
// same port type. Free-running routines should stay within 1.25x, triggered ones within 2x.
#include <pravex/AnalyzerPrompts.h>
#include <pravex/PortUnit.h>
#include <pravex/SampleUnit.h>
#include <pravex/SaveAndReadPvx.h>
#include <pravex/VcdExport.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

using namespace pravex;

constexpr std::int32_t kSamples = 10'000'000;

class SilentPrompts : public AnalyzerPrompts
{
public:
    DialogResult PortError(const PortErrorDialog&) override { return DialogResult::Cancel; }
    void TimeOutNotice(const std::string&, const std::string&) override {}
    void Message(const std::string&) override {}
    void ErrorMessage(const std::string&) override {}
    DialogResult AskOverwrite(const std::array<std::string, 3>&) override { return DialogResult::Cancel; }
    bool AskLoadColors(const std::array<std::string, 3>&) override { return false; }
    bool ShowSettingsDialog() override { return false; }
};

// The triggered routines run their worst case: a trigger line that stays quiet for the whole
// capture, so that every sample goes through the edge-testing loop. Line 0 for the data lines,
// line 3 (Err) for the status lines: on the simulated port both are the 2 Hz heartbeat, low for the
// first 250 ms of the scene, far longer than a capture; the script keeps both bits low.
constexpr std::uint8_t kQuietDataLine = 0;
constexpr std::uint8_t kQuietStatusLine = 3;

/// Random register values whose bits 0 and 3 stay low.
std::vector<std::uint8_t> Script()
{
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(4096);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() & 0xF6);
    return bytes;
}

template <class Port>
Port MakeBenchPort();
template <>
portio::ScriptedPort MakeBenchPort<portio::ScriptedPort>()
{
    return portio::ScriptedPort(Script());
}
template <>
portio::SimulatedPort MakeBenchPort<portio::SimulatedPort>()
{
    // A fresh scene from time 0: the heartbeat line is low for its first 250 ms.
    portio::SimulatedPort port(0);
    port.Claim();
    return port;
}

double NowNs()
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The least work a sample can cost: the same inlined read of a compile-time register address as
// the routines get, and a store.
template <class Port>
[[gnu::noinline, gnu::flatten]] void Floor(Port& port, std::uint8_t* __restrict buffer, std::size_t n)
{
    constexpr std::integral_constant<std::uint16_t, 0x379> address{};
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = port.ReadPortByte(address);
    benchmark::ClobberMemory();
}

/// The floor's time per sample for a port type: the best of a few runs, measured once.
template <class Port>
double FloorNsPerSample()
{
    static const double floor = [] {
        Port port = MakeBenchPort<Port>();
        std::vector<std::uint8_t> buffer(kSamples + kBufferMargin);
        double best = 1e300;
        for (int run = 0; run < 7; ++run) {
            const double start = NowNs();
            Floor(port, buffer.data(), kSamples);
            best = std::min(best, NowNs() - start);
        }
        return best / kSamples;
    }();
    return floor;
}

void Report(benchmark::State& state, double totalNs, double samples, double floorNs)
{
    const double perSample = totalNs / samples;
    state.counters["ns_per_sample"] = perSample;
    state.counters["x_floor"] = perSample / floorNs;
}

template <class Port>
void BM_Floor(benchmark::State& state)
{
    Port port = MakeBenchPort<Port>();
    std::vector<std::uint8_t> buffer(kSamples + kBufferMargin);
    const double floorNs = FloorNsPerSample<Port>();
    double total = 0;
    for (auto _ : state) {
        const double start = NowNs();
        Floor(port, buffer.data(), kSamples);
        total += NowNs() - start;
    }
    Report(state, total, static_cast<double>(state.iterations()) * kSamples, floorNs);
}

template <class Port>
void BM_Memset(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(kSamples + kBufferMargin);
    const double floorNs = FloorNsPerSample<Port>();
    double total = 0;
    for (auto _ : state) {
        const double start = NowNs();
        std::memset(buffer.data(), static_cast<int>(state.iterations() & 0xFF), kSamples);
        benchmark::ClobberMemory();
        total += NowNs() - start;
    }
    Report(state, total, static_cast<double>(state.iterations()) * kSamples, floorNs);
}

template <class Port, bool Triggered>
void BM_Routine(benchmark::State& state, void (*run)(SampleUnit&, Port&), InputMode mode)
{
    SteadyCounter counter;
    PortUnit portUnit(counter, [](bool) {});
    SilentPrompts prompts;
    Analyzer analyzer;
    analyzer.Settings.BufferSize = kSamples;
    analyzer.Settings.Input = mode;
    analyzer.Settings.TriggerSource = mode == InputMode::DataLines ? kQuietDataLine : kQuietStatusLine;
    analyzer.Settings.TimeOut = 1;
    analyzer.State.SampleBuffer.assign(kSamples + kBufferMargin, 255);
    SampleUnit sampler(analyzer, portUnit, prompts);
    const double floorNs = FloorNsPerSample<Port>();
    double total = 0;
    double samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Port port = MakeBenchPort<Port>();
        state.ResumeTiming();
        // The time-out in samples is the buffer: a trigger that never comes reads exactly that many.
        analyzer.State.SampleRate = kSamples + 1.0;
        const double start = NowNs();
        run(sampler, port);
        total += NowNs() - start;
        if constexpr (Triggered) {
            if (!sampler.Work.TimedOut) {
                state.SkipWithError("the trigger fired: not the worst case");
                return;
            }
        }
        samples += Triggered ? static_cast<double>(sampler.Work.LoopCount) : kSamples;
    }
    Report(state, total, samples, floorNs);
}

template <class Port, bool Triggered>
void Register(const std::string& name, const std::string& portName, void (*run)(SampleUnit&, Port&), InputMode mode)
{
    benchmark::RegisterBenchmark(
        (name + "_" + portName).c_str(),
        [run, mode](benchmark::State& state) { BM_Routine<Port, Triggered>(state, run, mode); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

#define PRAVEX_ROUTINE(NAME, TRIGGERED, MODE)                                                                          \
    Register<portio::ScriptedPort, TRIGGERED>(                                                                         \
        #NAME, "scripted", [](SampleUnit& s, portio::ScriptedPort& p) { s.NAME(p); }, MODE);                           \
    Register<portio::SimulatedPort, TRIGGERED>(                                                                        \
        #NAME, "simulated", [](SampleUnit& s, portio::SimulatedPort& p) { s.NAME(p); }, MODE)

void RegisterCaptureBenchmarks()
{
    benchmark::RegisterBenchmark("Floor_scripted", BM_Floor<portio::ScriptedPort>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Floor_simulated", BM_Floor<portio::SimulatedPort>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Memset_vs_scripted_floor", BM_Memset<portio::ScriptedPort>)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    PRAVEX_ROUTINE(SampleData, false, InputMode::DataLines);
    PRAVEX_ROUTINE(SampleDataProgress, false, InputMode::DataLines);
    PRAVEX_ROUTINE(SampleStatus, false, InputMode::StatusLines);
    PRAVEX_ROUTINE(SampleStatusProgress, false, InputMode::StatusLines);
    PRAVEX_ROUTINE(SampleDataChange, true, InputMode::DataLines);
    PRAVEX_ROUTINE(SampleDataFall, true, InputMode::DataLines);
    PRAVEX_ROUTINE(SampleDataRise, true, InputMode::DataLines);
    PRAVEX_ROUTINE(SampleStatusChange, true, InputMode::StatusLines);
    PRAVEX_ROUTINE(SampleStatusFall, true, InputMode::StatusLines);
    PRAVEX_ROUTINE(SampleStatusRise, true, InputMode::StatusLines);
}

// Capture files and export: a typical capture (the simulated port's scene) and the worst case
// (every sample differs from the one before, one record a sample).
Analyzer FileCapture(bool alternating)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = kSamples;
    analyzer.State.SampleBuffer.assign(kSamples + kBufferMargin, 0);
    analyzer.State.SampleRate = 2e8;
    if (alternating) {
        for (std::int32_t i = 0; i < kSamples; ++i)
            analyzer.State.SampleBuffer[static_cast<std::size_t>(i)] = i % 2 ? 0x55 : 0xAA;
    } else {
        portio::SimulatedPort port;
        port.Claim();
        for (std::int32_t i = 0; i < kSamples; ++i)
            analyzer.State.SampleBuffer[static_cast<std::size_t>(i)] = port.ReadPortByte(0x378);
    }
    return analyzer;
}

std::filesystem::path BenchFile(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("pravex-bench-") + name);
}

void BM_WriteCapture(benchmark::State& state, bool alternating)
{
    const Analyzer analyzer = FileCapture(alternating);
    SilentPrompts prompts;
    const auto path = BenchFile("write.pvx");
    for (auto _ : state)
        WriteCapture(analyzer, path, prompts);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * kSamples);
    std::filesystem::remove(path);
}

void BM_ReadCapture(benchmark::State& state, bool alternating)
{
    SilentPrompts prompts;
    const auto path = BenchFile("read.pvx");
    WriteCapture(FileCapture(alternating), path, prompts);
    Analyzer analyzer;
    analyzer.Settings.BufferSize = kSamples;
    analyzer.State.SampleBuffer.assign(kSamples + kBufferMargin, 0);
    for (auto _ : state) {
        ReadCaptureContext context{prompts, true, {}};
        benchmark::DoNotOptimize(ReadCapture(analyzer, path, context));
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * kSamples);
    std::filesystem::remove(path);
}

void BM_ExportVcd(benchmark::State& state, bool alternating)
{
    const Analyzer analyzer = FileCapture(alternating);
    const auto path = BenchFile("export.vcd");
    for (auto _ : state)
        WriteVcd(analyzer, InputMode::DataLines, path, nullptr);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * kSamples);
    std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_WriteCapture, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteCapture, alternating, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCapture, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCapture, alternating, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportVcd, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportVcd, alternating, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterCaptureBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
