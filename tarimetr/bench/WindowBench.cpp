// The tarimetr window on a log of 1,000,000 records against a trivial Qt window, both on an X server
// (an Xvfb of its own through scripts/with-xvfb when DISPLAY is not set): a window is on screen once it is exposed and
// painted. Each iteration opens both, in turns of order, in the same process.
//
// Counters: show_ratio_min / _med / _max = the tarimetr window's time to the screen / the trivial
// window's (target 1.5); show_ms and trivial_ms (medians); loaded_ms = from the start until the log
// has been read off the window's thread and shown; panel_filter_med/max_ms = a change of the analysis
// panel's month list (the analysis posted, run and painted); history_all_min/med_ms = the history
// window changed from this month to every connection of the log (its year and month lists; rows for
// 1,000,000 connections, totals, chart, painted); history_filter_min/med/max_ms = a change of the
// weekday or band list over all rows (target 50); rss_MB = peak resident memory, with every row shown;
// load = the load average before the run.
#include "BenchLog.h"

#include <tarimetr/HistoryUnit.h>
#include <tarimetr/HistoryWindow.h>
#include <tarimetr/MainDialog.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/PosixExportFile.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/QtPrompts.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace tarimetr;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Until the window is exposed on the server and painted once.
void OnScreen(QWidget& window)
{
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
    QCoreApplication::processEvents();
}

/// Runs the event loop until `done` holds.
template <typename Done>
void Await(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// A change of a list, with what it posts run and the window painted.
double Change(QComboBox* list, int index, QWidget& window)
{
    const auto start = Clock::now();
    list->setCurrentIndex(index);
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
    return Ms(start, Clock::now());
}

// The rows are the largest thing the window ever holds, so the peak is their memory.
double PeakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

class NoTray : public TrayIconHost
{
public:
    void AddIcon(const std::string&) override {}
    void ModifyIcon(const std::string&) override {}
    void DeleteIcon() override {}
    bool ShowMessage(const std::string&, const std::string&) override { return false; }
};

/// The program's window as main() builds it, logging into `log`.
struct Tarimetr
{
    explicit Tarimetr(const std::string& log) : settings(LoggingTo(log)) {}

    static TarimetrSettings LoggingTo(const std::string& log)
    {
        TarimetrSettings s;
        s.protokolovat = 1;
        s.soubor = log;
        s.kontrolovatNovouVerzi = 0;
        return s;
    }

    TarimetrSettings settings;
    SystemClock clock;
    QtPrompts prompts;
    NoTray host;
    TrayToolTip tray{host};
    PosixLogFile logFile;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    PosixExportFile exports;
    Stopwatch stopwatch{settings, clock, clock.Now()};
    AnalysisPanel analysis{settings, prompts};
    MainWindowUnit unit{{settings, stopwatch, analysis, tray, clock, prompts, logFile, sound, urls, nullptr, &exports}};
    HistoryUnit history{analysis, settings, prompts, exports};
    MainDialog window{unit, nullptr, &history};
};

void BM_WindowOnALargeLog(benchmark::State& state)
{
    const std::string& log = benchlog::TypicalLog();
    double load[1] = {0};
    getloadavg(load, 1);
    std::vector<double> ratios;
    std::vector<double> shown;
    std::vector<double> trivials;
    std::vector<double> loaded;
    std::vector<double> panelFilter;
    std::vector<double> historyAll;
    std::vector<double> historyFilter;
    double rss = 0;
    bool trivialFirst = true;
    for (auto _ : state) {
        double trivialMs = 0;
        const auto trivial = [&trivialMs] {
            const auto start = Clock::now();
            QDialog window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(new QLabel(QStringLiteral("Tarimetr"), &window));
            OnScreen(window);
            trivialMs = Ms(start, Clock::now());
        };
        if (trivialFirst)
            trivial();
        const auto start = Clock::now();
        auto program = std::make_unique<Tarimetr>(log);
        MainDialog& window = program->window;
        OnScreen(window);
        const double shownMs = Ms(start, Clock::now());
        Await([&window] { return !window.LogReadPending(); });
        loaded.push_back(Ms(start, Clock::now()));
        if (program->analysis.history.ConnectionCount() != static_cast<std::size_t>(benchlog::kRecords)) {
            state.SkipWithError("the log was not loaded");
            break;
        }
        if (!trivialFirst)
            trivial();
        trivialFirst = !trivialFirst;
        shown.push_back(shownMs);
        trivials.push_back(trivialMs);
        ratios.push_back(shownMs / trivialMs);

        // The panel's month list, one month after another.
        auto* months = window.findChild<QComboBox*>(QStringLiteral("c1003"));
        for (int m = 1; m <= 12; ++m)
            panelFilter.push_back(Change(months, m, window));

        // The history window, from this month to the whole log, then its lists over every row.
        QMenu* menu = window.TrayMenu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Historie spojení..."))
                action->trigger();
        HistoryWindow* history = window.History();
        Await([history] { return history->windowHandle() != nullptr && history->windowHandle()->isExposed(); });
        auto* hYears = history->findChild<QComboBox*>(QStringLiteral("years"));
        auto* hMonths = history->findChild<QComboBox*>(QStringLiteral("months"));
        auto* hWeekdays = history->findChild<QComboBox*>(QStringLiteral("weekdays"));
        auto* hBands = history->findChild<QComboBox*>(QStringLiteral("bands"));
        const auto all = Clock::now();
        hMonths->setCurrentIndex(0);
        Change(hYears, 0, *history);
        historyAll.push_back(Ms(all, Clock::now()));
        if (program->history.view.rows.size() < static_cast<std::size_t>(benchlog::kRecords)) {
            state.SkipWithError("the history does not show every connection");
            break;
        }
        rss = std::max(rss, PeakResidentMb());
        for (int i = 1; i <= 9; ++i)
            historyFilter.push_back(Change(hWeekdays, i, *history));
        for (int i = 1; i <= 3; ++i)
            historyFilter.push_back(Change(hBands, i, *history));
        history->hide();
        window.hide();
    }
    if (ratios.empty())
        return;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["show_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["show_ratio_med"] = median(ratios);
    state.counters["show_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["show_ms"] = median(shown);
    state.counters["trivial_ms"] = median(trivials);
    state.counters["loaded_ms"] = median(loaded);
    state.counters["panel_filter_med_ms"] = median(panelFilter);
    state.counters["panel_filter_max_ms"] = *std::max_element(panelFilter.begin(), panelFilter.end());
    state.counters["history_all_min_ms"] = *std::min_element(historyAll.begin(), historyAll.end());
    state.counters["history_all_med_ms"] = median(historyAll);
    state.counters["history_filter_min_ms"] = *std::min_element(historyFilter.begin(), historyFilter.end());
    state.counters["history_filter_med_ms"] = median(historyFilter);
    state.counters["history_filter_max_ms"] = *std::max_element(historyFilter.begin(), historyFilter.end());
    state.counters["rss_MB"] = rss;
    state.counters["load"] = load[0];
}

BENCHMARK(BM_WindowOnALargeLog)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        // An X server of our own, as the end-to-end runs have it.
        std::vector<char*> args = {const_cast<char*>("bash"), const_cast<char*>(WITH_XVFB)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("bash", args.data());
        std::perror("tarimetr-window-bench: scripts/with-xvfb");
        return 1;
    }
    unsetenv("QT_QPA_PLATFORM"); // a real X server: a flush there is no free copy
    const std::filesystem::path runtime = benchlog::Folder() / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchlog::Folder());
    return 0;
}
