// Opening a large Value Change Dump: `pravex-cli measure` (which imports the whole file) against
// `wc -l` on the same file, both as whole processes, alternated in every iteration, so that the
// ratio compares like with like under the same load. The import's peak memory is the child's
// peak resident size, given beside the samples it holds and the file's size.
//
// The dump: 8 one-bit wires, 2 to 5 changes every 10 time units (about 21 bytes a sample, so that
// 200 MB stay below 10,000,000 samples, which older builds could still take), about PRAVEX_VCD_MB
// megabytes (default 200). A second dump declares 1,000,000 one-bit
// wires, which pravex-cli must refuse (more than 8 channels, no choice) within seconds.
//
// Counters: x_wc_min/median/max (import time over wc -l time), peak_mb, samples_mb, file_mb,
// x_budget (peak over samples + 10 % of the file), floor_mb (the same process on a tiny dump).
// PRAVEX_CLI names another pravex-cli to measure (e.g. an older build, for a before/after figure).
#include <testing/TempDir.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run
{
    double Seconds = 0.0;
    double PeakMb = 0.0;
    int Status = -1;
};

/// Runs argv to its end with its output thrown away: wall time, peak resident size and exit status.
Run RunProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.PeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

std::string Cli()
{
    const char* chosen = std::getenv("PRAVEX_CLI");
    return chosen && *chosen ? chosen : PRAVEX_CLI;
}

std::string WcPath()
{
    for (const char* p : {"/usr/bin/wc", "/bin/wc"}) {
        if (std::ifstream(p).good())
            return p;
    }
    return "wc";
}

const testsupport::TempDir& Work()
{
    static const testsupport::TempDir dir("vcd-import-bench");
    return dir;
}

struct Dump
{
    std::string Path;
    double FileMb = 0.0;
    double Samples = 0.0;
};

/// The 8-wire dump of about `megabytes`; its samples are the last time over the 10-unit grid, plus one.
const Dump& BigDump()
{
    static const Dump dump = [] {
        const char* size = std::getenv("PRAVEX_VCD_MB");
        const double megabytes = size ? std::atof(size) : 200.0;
        Dump d;
        d.Path = (Work() / "big.vcd").string();
        std::FILE* f = std::fopen(d.Path.c_str(), "wb");
        std::fputs("$timescale 1 ns $end\n$scope module top $end\n", f);
        const char codes[] = "!\"#$%&'(";
        for (int n = 0; n < 8; ++n)
            std::fprintf(f, "$var wire 1 %c d%d $end\n", codes[n], n);
        std::fputs("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n", f);
        for (int n = 0; n < 8; ++n)
            std::fprintf(f, "0%c\n", codes[n]);
        std::fputs("$end\n", f);
        std::mt19937 random(1);
        std::uint64_t t = 0;
        std::string block;
        double written = 0.0;
        while (written < megabytes * 1e6) {
            t += 10;
            block += '#' + std::to_string(t) + '\n';
            const int changes = 2 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c) {
                block += static_cast<char>('0' + random() % 2);
                block += codes[random() % 8];
                block += '\n';
            }
            if (block.size() > (1 << 20)) {
                written += static_cast<double>(std::fwrite(block.data(), 1, block.size(), f));
                block.clear();
            }
        }
        written += static_cast<double>(std::fwrite(block.data(), 1, block.size(), f));
        std::fclose(f);
        d.FileMb = written / 1e6;
        d.Samples = static_cast<double>(t / 10 + 1);
        return d;
    }();
    return dump;
}

/// A dump of 1,000,000 one-bit wires and a few changes.
const Dump& WideDump()
{
    static const Dump dump = [] {
        Dump d;
        d.Path = (Work() / "wide.vcd").string();
        std::FILE* f = std::fopen(d.Path.c_str(), "wb");
        std::fputs("$timescale 1 ns $end\n$scope module top $end\n", f);
        for (int n = 0; n < 1000000; ++n)
            std::fprintf(f, "$var wire 1 w%d s%d $end\n", n, n);
        std::fputs("$upscope $end\n$enddefinitions $end\n#0\n1w0\n#10\n0w0\n", f);
        d.FileMb = static_cast<double>(std::ftell(f)) / 1e6;
        std::fclose(f);
        return d;
    }();
    return dump;
}

const Dump& TinyDump()
{
    static const Dump dump = [] {
        Dump d;
        d.Path = (Work() / "tiny.vcd").string();
        std::ofstream(d.Path) << "$var wire 1 ! a $end $enddefinitions $end #0 1! #10 0!\n";
        return d;
    }();
    return dump;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void SetLoad(benchmark::State& state)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}

void BM_ImportAgainstWc(benchmark::State& state)
{
    const Dump& dump = BigDump();
    const Dump& tiny = TinyDump();
    const std::string cli = Cli();
    const std::string wc = WcPath();
    SetLoad(state);
    // Once before timing: both read the file from the page cache, as the later runs do.
    RunProcess({wc, "-l", dump.Path});
    const Run floor = RunProcess({cli, "measure", tiny.Path, "--from", "0", "--to", "1"});
    std::vector<double> ratios;
    double peak = 0.0;
    double importSeconds = 0.0;
    double wcSeconds = 0.0;
    for (auto _ : state) {
        // Alternated in each iteration: the floor runs under the same load as the import.
        const Run lines = RunProcess({wc, "-l", dump.Path});
        const Run import = RunProcess({cli, "measure", dump.Path, "--from", "0", "--to", "1"});
        if (import.Status != 0 || lines.Status != 0) {
            state.SkipWithError("pravex-cli or wc failed on the dump");
            return;
        }
        state.SetIterationTime(import.Seconds);
        ratios.push_back(import.Seconds / lines.Seconds);
        peak = std::max(peak, import.PeakMb);
        importSeconds += import.Seconds;
        wcSeconds += lines.Seconds;
    }
    const double n = static_cast<double>(ratios.size());
    const double samplesMb = dump.Samples / 1e6;
    state.counters["file_mb"] = dump.FileMb;
    state.counters["samples_mb"] = samplesMb;
    state.counters["import_s"] = importSeconds / n;
    state.counters["wc_s"] = wcSeconds / n;
    state.counters["x_wc_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["x_wc_median"] = Median(ratios);
    state.counters["x_wc_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["peak_mb"] = peak;
    state.counters["floor_mb"] = floor.PeakMb;
    state.counters["x_budget"] = peak / (samplesMb + 0.1 * dump.FileMb);
    std::printf("VCD import of %.0f MB (%.1f M samples): %.3f s, wc -l %.3f s; time / wc -l min %.2f median %.2f "
                "max %.2f; peak %.1f MB (process on a tiny dump %.1f MB), budget samples + 10 %% file %.1f MB: "
                "%.2f of it\n",
                dump.FileMb, dump.Samples / 1e6, importSeconds / n, wcSeconds / n, state.counters["x_wc_min"].value,
                state.counters["x_wc_median"].value, state.counters["x_wc_max"].value, peak, floor.PeakMb,
                samplesMb + 0.1 * dump.FileMb, state.counters["x_budget"].value);
}
BENCHMARK(BM_ImportAgainstWc)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_MillionWiresRefused(benchmark::State& state)
{
    const Dump& dump = WideDump();
    const std::string cli = Cli();
    const std::string wc = WcPath();
    SetLoad(state);
    std::vector<double> ratios;
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        const Run lines = RunProcess({wc, "-l", dump.Path});
        const Run info = RunProcess({cli, "info", dump.Path});
        if (info.Status != 1) {
            state.SkipWithError("pravex-cli did not refuse the dump of a million wires");
            return;
        }
        state.SetIterationTime(info.Seconds);
        ratios.push_back(info.Seconds / lines.Seconds);
        seconds = std::max(seconds, info.Seconds);
        peak = std::max(peak, info.PeakMb);
    }
    state.counters["file_mb"] = dump.FileMb;
    state.counters["slowest_s"] = seconds;
    state.counters["peak_mb"] = peak;
    state.counters["x_wc_median"] = Median(ratios);
    std::printf("1,000,000 one-bit wires (%.0f MB): refused in at most %.2f s (median %.1f x wc -l), peak %.1f MB\n",
                dump.FileMb, seconds, Median(ratios), peak);
}
BENCHMARK(BM_MillionWiresRefused)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
