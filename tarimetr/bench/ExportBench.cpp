// "tarimetr-cli export" against "tarimetr-cli report" on the same log, both as whole processes: the
// export streams its CSV while it reads, so its memory stays that of the report whatever the log's
// size, and it takes at most twice the report's time (target). Each iteration runs both, in turns
// of order, and takes their wall time and peak resident memory (wait4). Counters: ratio_min /
// ratio_med / ratio_max of export time / report time and the same of their CPU time (user and
// system, steadier under load), the medians of each, the peak memory of each in MB, the CSV's
// size, and the load average before and after. The CSV goes to the temporary folder on the disk,
// and in a third case to memory (/dev/shm), where the flush to the disk at the end costs nothing.
#include "BenchLog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Run
{
    double seconds = 0;
    double cpuSeconds = 0; ///< user and system
    double peakMb = 0;
};

/// Runs tarimetr-cli with `args`, its output thrown away, and measures it.
Run RunCli(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = TARIMETR_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, TARIMETR_CLI, &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::abort();
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tarimetr-cli %s failed\n", args.front().c_str());
        std::abort();
    }
    const auto cpu = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {std::chrono::duration<double>(end - start).count(), cpu(usage.ru_utime) + cpu(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Load()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void ExportAgainstReport(benchmark::State& state, const std::string& log, const std::string& csv)
{
    const std::vector<std::string> report = {"report", "--log", log};
    const std::vector<std::string> exportCsv = {"export", "--log", log, "-o", csv};
    state.counters["load_before"] = Load();
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> exportTimes;
    std::vector<double> reportTimes;
    double exportMb = 0;
    double reportMb = 0;
    bool exportFirst = false;
    for (auto _ : state) {
        Run e;
        Run r;
        if (exportFirst) {
            e = RunCli(exportCsv);
            r = RunCli(report);
        } else {
            r = RunCli(report);
            e = RunCli(exportCsv);
        }
        exportFirst = !exportFirst;
        state.SetIterationTime(e.seconds);
        ratios.push_back(e.seconds / r.seconds);
        cpuRatios.push_back(e.cpuSeconds / r.cpuSeconds);
        exportTimes.push_back(e.seconds);
        reportTimes.push_back(r.seconds);
        exportMb = std::max(exportMb, e.peakMb);
        reportMb = std::max(reportMb, r.peakMb);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_med"] = median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio_min"] = *std::min_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["cpu_ratio_med"] = median(cpuRatios);
    state.counters["cpu_ratio_max"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["export_s"] = median(exportTimes);
    state.counters["report_s"] = median(reportTimes);
    state.counters["export_MB"] = exportMb;
    state.counters["report_MB"] = reportMb;
    state.counters["csv_MB"] = static_cast<double>(std::filesystem::file_size(csv)) / (1024.0 * 1024.0);
    state.counters["load_after"] = Load();
    std::filesystem::remove(csv);
}

std::string DiskCsv()
{
    return (benchlog::Folder() / "export.csv").string();
}

/// The CSV into memory (tmpfs), where the safe writer's flush to the disk costs nothing: what the
/// export itself costs.
std::string MemoryCsv()
{
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm/tarimetr-export-bench.csv" : DiskCsv();
}

void BM_ExportVsReport_250k(benchmark::State& state)
{
    static const std::string log = benchlog::TypicalLogOf("quarter.txt", benchlog::kRecords / 4);
    ExportAgainstReport(state, log, DiskCsv());
}

void BM_ExportVsReport_1M(benchmark::State& state)
{
    ExportAgainstReport(state, benchlog::TypicalLog(), DiskCsv());
}

void BM_ExportToMemoryVsReport_1M(benchmark::State& state)
{
    ExportAgainstReport(state, benchlog::TypicalLog(), MemoryCsv());
}

} // namespace

BENCHMARK(BM_ExportVsReport_250k)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportVsReport_1M)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToMemoryVsReport_1M)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchlog::Folder());
    return 0;
}
