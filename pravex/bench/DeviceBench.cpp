// A 10,000,000-sample capture from libsigrok's demo device at its highest rate (1 GHz): pravex-cli
// against sigrok-cli writing the same samples, whole process against whole process, alternated in
// each iteration (the order swaps every time) so that both see the same load.
//
// Two pairs: both writing a sigrok session (.sr), the same format; and pravex-cli's session against
// sigrok-cli's raw bytes (-O binary), the least a writer can do. Counters: ratio_min, ratio_median,
// ratio_max (pravex-cli's wall time over sigrok-cli's in the same iteration; below 1: we are faster),
// ours_s, theirs_s (medians) and load (the 1-minute load average at the end).
//
// Against raw bytes pravex-cli does more than sigrok-cli: it takes the capture into the analyzer's
// buffer and deflates a 10 MB session archive; that pair is shown for what it is, not as a target.
#include <benchmark/benchmark.h>

#include <testing/TempDir.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kSamples = "10000000";
constexpr const char* kRate = "1000000000";

double Run(const std::string& command)
{
    const auto began = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return status == 0 ? seconds : -1.0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Compare(benchmark::State& state, bool theirsRaw)
{
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) {
        state.SkipWithError("sigrok-cli is not installed (Debian package sigrok-cli): no comparison");
        return;
    }
    testsupport::TempDir dir("device-bench");
    const std::string ours = std::string("'") + PRAVEX_CLI + "' capture --device demo --rate " + kRate + " --samples " +
                             kSamples + " -o '" + (dir / "ours.sr").string() + "' >/dev/null";
    const std::string theirs = std::string("sigrok-cli -d demo --config samplerate=") + kRate + " --samples " +
                               kSamples + " -C D0,D1,D2,D3,D4,D5,D6,D7" + (theirsRaw ? " -O binary" : "") + " -o '" +
                               (dir / (theirsRaw ? "theirs.bin" : "theirs.sr")).string() + "'";
    std::vector<double> ratios, oursS, theirsS;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = Run(ours);
            b = Run(theirs);
        } else {
            b = Run(theirs);
            a = Run(ours);
        }
        oursFirst = !oursFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError("a capture failed");
            return;
        }
        ratios.push_back(a / b);
        oursS.push_back(a);
        theirsS.push_back(b);
    }
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["ours_s"] = Median(oursS);
    state.counters["theirs_s"] = Median(theirsS);
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load"] = load[0];
}

void BM_DemoCaptureBothSessions(benchmark::State& state)
{
    Compare(state, false);
}
void BM_DemoCaptureAgainstRawBytes(benchmark::State& state)
{
    Compare(state, true);
}

} // namespace

// sigrok-cli needs about a minute for a 10M-sample session (it rewrites its archive as it grows).
BENCHMARK(BM_DemoCaptureBothSessions)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DemoCaptureAgainstRawBytes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(9);

BENCHMARK_MAIN();
