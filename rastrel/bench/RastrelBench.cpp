// The capture loop next to its floor (a bare loop that only reads the same port and stores) and
// memset of the same buffer, plus the cost of drawing a dense view. The ratios of one run are
// printed at the end.
#include <rastrel/SampleTrace.h>
#include <rastrel/TraceView.h>

#include <portio/AnyPort.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

// A script whose bit 0 changes on every read: the trigger fires at once, so a run is the capture.
portio::ScriptedPort Script()
{
    std::vector<std::uint8_t> bytes(4096);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(1));
    return portio::ScriptedPort(std::move(bytes));
}

void BM_SampleTraceScripted(benchmark::State& state)
{
    portio::ScriptedPort port = Script();
    rastrel::TracerState tracer;
    rastrel::NoInterruptControl interrupts;
    for (auto _ : state) {
        rastrel::SampleTrace(port, tracer, 0, 0, 0x01, false, interrupts);
        benchmark::DoNotOptimize(tracer.TraceBuffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rastrel::TraceSize);
}
BENCHMARK(BM_SampleTraceScripted)->Unit(benchmark::kMicrosecond);

// The same with a stop request polled, as the window's cancellable capture runs it.
void BM_SampleTraceStoppable(benchmark::State& state)
{
    portio::ScriptedPort port = Script();
    rastrel::TracerState tracer;
    rastrel::NoInterruptControl interrupts;
    std::atomic<bool> cancel{false};
    const std::function<bool()> stop = [&cancel] { return cancel.load(std::memory_order_relaxed); };
    for (auto _ : state) {
        rastrel::SampleTrace(port, tracer, 0, 0, 0x01, false, interrupts, {}, stop);
        benchmark::DoNotOptimize(tracer.TraceBuffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rastrel::TraceSize);
}
BENCHMARK(BM_SampleTraceStoppable)->Unit(benchmark::kMicrosecond);

void BM_FloorScripted(benchmark::State& state)
{
    portio::ScriptedPort port = Script();
    rastrel::TraceBufferType buffer{};
    // The address is typed by the user, so the floor must not see it as a constant either.
    std::uint16_t typed = 0x378;
    benchmark::DoNotOptimize(typed);
    const std::uint16_t address = typed; // a copy whose address does not escape
    for (auto _ : state) {
        // A buffer whose address has not escaped, as in the capture: stores into an escaped one
        // could alias the port and make it reload its state on every read.
        rastrel::TraceBufferType local;
        for (std::size_t i = 0; i < local.size(); ++i) {
            local[i] = port.ReadPortByte(address);
        }
        buffer = local;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rastrel::TraceSize);
}
BENCHMARK(BM_FloorScripted)->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State& state)
{
    rastrel::TraceBufferType buffer{};
    for (auto _ : state) {
        std::memset(buffer.data(), 255, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rastrel::TraceSize);
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMicrosecond);

// Counts the drawing calls and nothing else.
class CountingCanvas final : public canvas::Canvas
{
public:
    void SetPen(canvas::Rgb, int) override {}
    void SetBrush(canvas::Rgb) override {}
    void SetFont(const std::string&, int) override {}
    void MoveTo(int, int) override { ++calls; }
    void LineTo(int, int) override { ++calls; }
    void Rectangle(int, int, int, int) override {}
    void TextOut(int, int, const std::string&) override {}
    std::int64_t calls = 0;
};

// Full zoom-out (25600 samples) of a buffer whose every bit changes on every sample: the worst
// case for the edge loop.
void BM_DrawTracesDense(benchmark::State& state)
{
    rastrel::TraceBufferType buffer;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i & 1 ? 0xFF : 0x00);
    }
    const rastrel::TraceGeometry geometry{660, 590};
    CountingCanvas canvas;
    for (auto _ : state) {
        rastrel::DrawTraces(canvas, buffer, geometry, canvas::ColorLime, 0, 25600);
    }
    benchmark::DoNotOptimize(canvas.calls);
    state.SetItemsProcessed(state.iterations() * 25600 * 8);
}
BENCHMARK(BM_DrawTracesDense)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run so that the ratios come from this one run.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                perIteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.perIteration;
    if (t.count("BM_SampleTraceScripted") && t.count("BM_FloorScripted") && t.count("BM_Memset")) {
        std::printf("capture / floor (bare read and store): %.2f\n",
                    t.at("BM_SampleTraceScripted") / t.at("BM_FloorScripted"));
        std::printf("capture / memset: %.1f\n", t.at("BM_SampleTraceScripted") / t.at("BM_Memset"));
    }
    if (t.count("BM_SampleTraceStoppable") && t.count("BM_FloorScripted")) {
        std::printf("stoppable capture / floor: %.2f\n", t.at("BM_SampleTraceStoppable") / t.at("BM_FloorScripted"));
    }
    benchmark::Shutdown();
    return 0;
}
