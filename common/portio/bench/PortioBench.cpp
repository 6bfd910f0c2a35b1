// Cost of one port read for the simulated and scripted ports next to the least a read can cost
// (a bare table read), and a real-time check of the simulated scene's frequencies.
#include <portio/AnyPort.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr std::size_t kSamples = 10'000'000;

std::vector<std::uint8_t>& Buffer()
{
    static std::vector<std::uint8_t> buffer(kSamples);
    return buffer;
}

// The same store loop for every source, so only the read differs.
template <typename Read>
void Fill(benchmark::State& state, Read read)
{
    auto& buffer = Buffer();
    for (auto _ : state) {
        for (std::size_t i = 0; i < kSamples; ++i) {
            buffer[i] = read();
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
    state.counters["ns_per_read"] = benchmark::Counter(static_cast<double>(state.iterations() * kSamples),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TableFloor(benchmark::State& state)
{
    // Filled at run time: a table the compiler can see is constant turns the loop into memset.
    std::vector<std::uint8_t> table(4096);
    std::iota(table.begin(), table.end(), static_cast<std::uint8_t>(state.range(0)));
    std::size_t cursor = 0;
    Fill(state, [&] {
        const std::uint8_t v = table[cursor];
        cursor = (cursor + 1) & (table.size() - 1);
        return v;
    });
}
BENCHMARK(BM_TableFloor)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Memset(benchmark::State& state)
{
    auto& buffer = Buffer();
    for (auto _ : state) {
        std::memset(buffer.data(), 255, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);

void BM_ScriptedRead(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(4096);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(1));
    portio::ScriptedPort port(std::move(bytes));
    Fill(state, [&] { return port.ReadPortByte(portio::kLpt1Base); });
}
BENCHMARK(BM_ScriptedRead)->Unit(benchmark::kMillisecond);

void BM_SimulatedRead(benchmark::State& state)
{
    portio::SimulatedPort port;
    Fill(state, [&] { return port.ReadPortByte(portio::kLpt1Base); });
}
BENCHMARK(BM_SimulatedRead)->Unit(benchmark::kMillisecond);

void BM_SimulatedStatusRead(benchmark::State& state)
{
    portio::SimulatedPort port;
    Fill(state, [&] { return port.ReadPortByte(portio::kLpt1Base + 1); });
}
BENCHMARK(BM_SimulatedStatusRead)->Unit(benchmark::kMillisecond);

// Reads the simulated data register at full speed for state.range(0) milliseconds of steady
// clock and reports each line's frequency (from the median period) twice: as a capture of that length shows it (sample
// time = read index x elapsed / reads, the analyzer's own arithmetic), and on true time (the
// steady clock read once every 4096 reads, edges placed by interpolation), which does not
// depend on the read rate staying even while the machine is busy.
void BM_SimulatedRealtime(benchmark::State& state)
{
    constexpr std::uint64_t kBlock = 4096;
    const auto duration = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        portio::SimulatedPort port;
        struct Change
        {
            std::uint64_t index;
            std::uint8_t value;
        };
        std::vector<Change> changes;
        changes.reserve(1 << 20);
        std::vector<std::chrono::steady_clock::time_point> blockStart;
        blockStart.reserve(1 << 20);
        std::uint8_t previous = port.ReadPortByte(portio::kLpt1Base);
        std::uint64_t reads = 0;
        const auto start = std::chrono::steady_clock::now();
        auto now = start;
        while (now - start < duration) {
            blockStart.push_back(now);
            for (std::uint64_t i = 0; i < kBlock; ++i, ++reads) {
                const std::uint8_t v = port.ReadPortByte(portio::kLpt1Base);
                if (v != previous) [[unlikely]] {
                    changes.push_back({reads, v});
                    previous = v;
                }
            }
            now = std::chrono::steady_clock::now();
        }
        blockStart.push_back(now);
        const double elapsedNs = std::chrono::duration<double, std::nano>(now - start).count();
        const double nsPerSample = elapsedNs / static_cast<double>(reads);

        auto sampleTime = [&](std::uint64_t index) { return static_cast<double>(index) * nsPerSample; };
        auto trueTime = [&](std::uint64_t index) {
            const std::uint64_t block = index / kBlock;
            const double from = std::chrono::duration<double, std::nano>(blockStart[block] - start).count();
            const double to = std::chrono::duration<double, std::nano>(blockStart[block + 1] - start).count();
            return from + (to - from) * static_cast<double>(index % kBlock) / kBlock;
        };
        // Frequency of one bit from the median time between its rising edges: a reader that
        // the scheduler holds up misses edges (as it would on a real port), which must not
        // count as a slower clock.
        auto frequency = [&](unsigned bit, auto timeOf) {
            std::vector<double> periods;
            double previousRise = -1;
            int before = -1;
            for (const Change& c : changes) {
                const int level = (c.value >> bit) & 1;
                if (before == 0 && level == 1) {
                    const double rise = timeOf(c.index);
                    if (previousRise >= 0) {
                        periods.push_back(rise - previousRise);
                    }
                    previousRise = rise;
                }
                before = level;
            }
            if (periods.empty()) {
                return 0.0;
            }
            std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
            return 1e9 / periods[periods.size() / 2];
        };
        state.counters["ns_per_read"] = nsPerSample;
        state.counters["d3_Hz"] = frequency(3, sampleTime);
        state.counters["d3_Hz_true"] = frequency(3, trueTime);
        state.counters["d2_pwm_Hz"] = frequency(2, sampleTime);
        state.counters["d4_Hz"] = frequency(4, sampleTime);
        state.counters["d4_Hz_true"] = frequency(4, trueTime);
        state.counters["d0_heartbeat_Hz_true"] = frequency(0, trueTime);
    }
}
BENCHMARK(BM_SimulatedRealtime)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatedRealtime)->Arg(1600)->Iterations(1)->Unit(benchmark::kMillisecond);

// The paced port at state.range(0) ns a read: one million reads (a calibration's worth) should
// take that long each, and the 1 kHz clock on d3 should come out at 1 kHz when the samples are
// timed as a capture times them (index x elapsed / reads).
void BM_SimulatedPaced(benchmark::State& state)
{
    constexpr std::size_t kReads = 1'000'000;
    std::vector<std::uint8_t> samples(kReads);
    for (auto _ : state) {
        portio::SimulatedPort port;
        port.SetReadPeriodNs(state.range(0));
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < kReads; ++i) {
            samples[i] = port.ReadPortByte(portio::kLpt1Base);
        }
        const double elapsedNs =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(samples.data());
        const double nsPerRead = elapsedNs / kReads;
        std::size_t rises = 0;
        std::size_t firstRise = 0;
        std::size_t lastRise = 0;
        for (std::size_t i = 1; i < kReads; ++i) {
            if (!(samples[i - 1] & 0x08) && (samples[i] & 0x08)) {
                firstRise = rises == 0 ? i : firstRise;
                lastRise = i;
                ++rises;
            }
        }
        state.counters["ns_per_read"] = nsPerRead;
        state.counters["d3_Hz"] =
            rises > 1 ? 1e9 * static_cast<double>(rises - 1) / (static_cast<double>(lastRise - firstRise) * nsPerRead)
                      : 0.0;
    }
}
BENCHMARK(BM_SimulatedPaced)->Arg(portio::SimulatedPort::kBusReadNs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
