// Laying out the decoded annotation rows for one paint of a 1920-pixel-wide plot: a 115200-baud UART
// row at 1 MHz (a byte every 87 samples, about 100,000 bytes in 10,000,000 samples, with a row of bits
// beside it), against the same line cut to 100,000 samples (about 1,000 bytes).
//
// Counters: us_10M and us_100k per layout of a view of 2,000 samples (the same bytes in view in both),
// x_total = the first over the second, laid out in turn in one loop (target: about 1, the cost follows
// what is in view, not what the result holds); BM_WholeView lays out the whole 10,000,000-sample capture
// (every byte within a column or two: the merged boxes); BM_BuildIndex and BM_ItemsTable build what a
// result needs once: the rows' index and the table's order.
#include <pravex/AnnotationLayout.h>
#include <pravex/DecodedItems.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace pravex;

constexpr std::int32_t kPlotRight = 1894;

std::shared_ptr<const DecodeResult> UartResult(std::uint64_t samples)
{
    auto r = std::make_shared<DecodeResult>();
    r->Rows = {{"uart", "rx-data", "uart: rx-data"}, {"uart", "rx-bits", "uart: rx-bits"}};
    const double bit = 1e6 / 115200.0;
    for (double t = 0.0; t + 10 * bit < static_cast<double>(samples); t += 10 * bit) {
        const auto start = static_cast<std::uint64_t>(t + bit);
        const auto end = static_cast<std::uint64_t>(t + 9 * bit);
        r->Annotations.push_back({start, end, "uart", 0, "rx-data", {"Data 0x41", "41"}});
        for (int b = 0; b < 8; ++b)
            r->Annotations.push_back({static_cast<std::uint64_t>(t + (b + 1) * bit),
                                      static_cast<std::uint64_t>(t + (b + 2) * bit),
                                      "uart",
                                      1,
                                      "rx-bits",
                                      {"1"}});
    }
    r->SampleRate = 1e6;
    r->Samples = samples;
    return r;
}

AnnotationView ViewOf(std::int32_t first, std::int32_t last)
{
    AnalyzerState s;
    s.ViewFirst = first;
    s.ViewLast = last;
    s.PlotRight = kPlotRight;
    return AnnotationViewOf(s);
}

int Width(std::string_view text)
{
    return 6 * static_cast<int>(text.size());
}

void BM_ZoomedIn(benchmark::State& state)
{
    const AnnotationIndex large(UartResult(10'000'000));
    const AnnotationIndex small(UartResult(100'000));
    const AnnotationView view = ViewOf(50'001, 52'000);
    std::chrono::steady_clock::duration largeTotal{};
    std::chrono::steady_clock::duration smallTotal{};
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        auto l = LayoutAnnotationRows(large, view, Width);
        const auto b = std::chrono::steady_clock::now();
        auto s = LayoutAnnotationRows(small, view, Width);
        const auto c = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(s.data());
        largeTotal += b - a;
        smallTotal += c - b;
    }
    const auto n = static_cast<double>(state.iterations());
    const double largeUs = std::chrono::duration<double, std::micro>(largeTotal).count() / n;
    const double smallUs = std::chrono::duration<double, std::micro>(smallTotal).count() / n;
    state.counters["us_10M"] = largeUs;
    state.counters["us_100k"] = smallUs;
    state.counters["x_total"] = largeUs / smallUs;
}
BENCHMARK(BM_ZoomedIn)->Unit(benchmark::kMicrosecond);

void BM_WholeView(benchmark::State& state)
{
    const AnnotationIndex index(UartResult(10'000'000));
    const AnnotationView view = ViewOf(1, 10'000'000);
    for (auto _ : state) {
        auto rows = LayoutAnnotationRows(index, view, Width);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_WholeView)->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State& state)
{
    const auto result = UartResult(10'000'000);
    for (auto _ : state) {
        AnnotationIndex index(result);
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_ItemsTable(benchmark::State& state)
{
    // About 100,000 bytes with their bits: what the table sorts once when a result arrives.
    const auto result = UartResult(10'000'000);
    for (auto _ : state) {
        DecodedItems items(result);
        benchmark::DoNotOptimize(items.Count());
    }
}
BENCHMARK(BM_ItemsTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
