// Reading and analysing a log of a million records from disk, as "report" and a load do, then
// changing the filters on the priced log kept in memory, as the panel and the history window do:
// a typical log (connections of a few minutes to an hour over twenty years, every programme) and a
// crafted one (every record 78:59:59 on NONSTOP, the most segments a record can give).
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/LocalTime.h>

#include "BenchLog.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using benchlog::CraftedLog;
using benchlog::Folder;
using benchlog::kRecords;
using benchlog::TypicalLog;

void Analyse(benchmark::State& state, const std::string& path)
{
    tarimetr::AnalysisTotals totals;
    for (auto _ : state) {
        totals = tarimetr::AnalyseLog(path, tarimetr::AnalysisFilters{});
        // The address, with its memory clobber: given the value itself, GCC 12 here read 0 back after
        // the loop.
        benchmark::DoNotOptimize(&totals);
    }
    if (totals.price == 0) {
        state.SkipWithError("the log gave no price: it was not read");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * kRecords * static_cast<std::int64_t>(tarimetr::kLogRecordSize));
}

void BM_AnalyseTypicalLog(benchmark::State& state)
{
    Analyse(state, TypicalLog());
}

void BM_AnalyseCraftedLog(benchmark::State& state)
{
    Analyse(state, CraftedLog());
}

// The log as the program keeps it after one load: priced once, then filtered in memory.
const tarimetr::ConnectionHistory& TypicalHistory()
{
    static const tarimetr::ConnectionHistory history = [] {
        tarimetr::ConnectionHistory h;
        tarimetr::LogBook book;
        book.onConnection = [&h](const tarimetr::LoggedConnection& c,
                                 const std::vector<tarimetr::ConnectionSegment>& segments) { h.Add(c, segments); };
        std::ifstream in(TypicalLog(), std::ios::binary);
        const char* error = nullptr;
        tarimetr::ParseLogStream(in, book, &error);
        return h;
    }();
    return history;
}

// A change of a list in the analysis panel: the totals of a new selection. Each iteration takes
// another month, weekday group and band, so nothing is carried over from the one before.
void BM_FilterChangeTotals(benchmark::State& state)
{
    const tarimetr::ConnectionHistory& history = TypicalHistory();
    int i = 0;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        tarimetr::AnalysisFilters f;
        f.monthSel = i % 13;
        f.filtrDenVTydnu = i % 10;
        f.filtrAnalyzaPasmo = i % 4;
        f.uctStart = 1 + i % 28;
        f.uctStartNext = f.uctStart;
        sum += history.Totals(f).price;
        benchmark::DoNotOptimize(&sum);
        ++i;
    }
    if (history.ConnectionCount() != static_cast<std::size_t>(kRecords)) {
        state.SkipWithError("the log was not kept whole");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// A change of a list in the history window: the rows, the totals and the chart of a billing period.
void BM_FilterChangeHistory(benchmark::State& state)
{
    const tarimetr::ConnectionHistory& history = TypicalHistory();
    int i = 0;
    std::vector<tarimetr::HistoryRow> rows; // the window's, kept from change to change
    for (auto _ : state) {
        tarimetr::AnalysisFilters f;
        f.yearSel = 1 + i % 18;
        f.monthSel = 1 + i % 12;
        f.filtrDenVTydnu = i % 10;
        history.Rows(f, rows);
        const tarimetr::AnalysisTotals totals = history.Totals(f);
        const auto bars = history.DailyChart(f);
        benchmark::DoNotOptimize(&totals);
        benchmark::DoNotOptimize(bars.bars.data());
        ++i;
    }
    benchmark::DoNotOptimize(rows.data());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The whole table at once: every connection of the log as a row, alternately of all weekdays and of
// workdays only.
void BM_FilterChangeAllRows(benchmark::State& state)
{
    const tarimetr::ConnectionHistory& history = TypicalHistory();
    std::vector<tarimetr::HistoryRow> rows;
    history.Rows(tarimetr::AnalysisFilters{}, rows);
    int i = 0;
    for (auto _ : state) {
        tarimetr::AnalysisFilters f;
        f.filtrDenVTydnu = i++ % 2 == 0 ? 0 : 8;
        history.Rows(f, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    history.Rows(tarimetr::AnalysisFilters{}, rows);
    if (tarimetr::HistoryConnectionCount(rows) != static_cast<std::size_t>(kRecords)) {
        state.SkipWithError("not every connection became a row");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The floor: the same bytes read line by line without being parsed or priced.
void BM_ReadLinesOnly(benchmark::State& state)
{
    const std::string& path = TypicalLog();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        char line[tarimetr::kLogRecordSize + 2];
        std::int64_t lines = 0;
        while (in.getline(line, sizeof line)) {
            ++lines;
        }
        benchmark::DoNotOptimize(&lines);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseTypicalLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseCraftedLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChangeTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChangeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChangeAllRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The logs are kept for a memory check of "tarimetr-cli report" when asked to.
    if (std::getenv("TARIMETR_BENCH_KEEP") != nullptr) {
        std::printf("logs kept in %s\n", Folder().c_str());
    } else {
        std::filesystem::remove_all(Folder());
    }
    return 0;
}
