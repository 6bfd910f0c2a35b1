/*
 * Drives the history view over the connections the analysis unit has loaded. Update filters them
 * by the year, month, weekday and band selections, sorts the rows, and builds the totals line and
 * a daily or monthly chart with its axes. Each selection handler stores the new position and then
 * calls Update to rebuild everything. Refresh rebuilds only when the analysis load counter has
 * changed since the last Update. Open starts from the analysis panel's filters.
 */
#include <tarimetr/HistoryUnit.h>

#include <tarimetr/CsvExport.h>
#include <tarimetr/Messages.h>
#include <tarimetr/ReadOuts.h>

#include <algorithm>
#include <filesystem>

namespace tarimetr {

bool ExportHistoryCsv(const std::vector<HistoryRow>& rows, const std::string& logPath, TarimetrPrompts& prompts,
                      ExportFile& files)
{
    FileChoice request;
    request.title = "Export do CSV";
    request.filters = {"Soubory CSV (*.csv)", "Všechny soubory (*)"};
    // Beside the log, where the user keeps the program's files.
    const std::filesystem::path folder = std::filesystem::path(logPath).parent_path();
    request.initial = (folder / "spojeni.csv").string();
    request.mustExist = false;
    request.save = true;
    const auto path = prompts.ChooseFile(request);
    // A cancelled choice returns false without a message; only a failed write is reported.
    if (!path) {
        return false;
    }
    if (!WriteHistoryCsv(files, *path, rows)) {
        prompts.ShowMessage(msg::kLogWriteFailed, msg::kTitleError, MessageIcon::Error);
        return false;
    }
    return true;
}

AnalysisFilters HistoryUnit::Filters() const
{
    AnalysisFilters f;
    // A negative position is clamped to 0.
    f.yearSel = std::max(0, view.yearSel);
    f.monthSel = std::max(0, view.monthSel);
    f.filtrDenVTydnu = std::max(0, view.weekdaySel);
    f.filtrAnalyzaPasmo = std::max(0, view.bandSel);
    f.uctStart = static_cast<int>(m_settings.uctStart);
    f.uctStartNext = static_cast<int>(m_settings.uctStartNext);
    return f;
}

void HistoryUnit::Open()
{
    const AnalysisFilters panel = m_analysis.Filters();
    view.yearSel = panel.yearSel;
    view.monthSel = panel.monthSel;
    view.weekdaySel = panel.filtrDenVTydnu;
    view.bandSel = panel.filtrAnalyzaPasmo;
    Update();
}

bool HistoryUnit::Refresh()
{
    // The analysis load count recorded by the last Update tells whether the data has changed since
    // then.
    if (m_analysis.Loads() == m_shownLoad) {
        return false;
    }
    Update();
    return true;
}

void HistoryUnit::Update()
{
    m_shownLoad = m_analysis.Loads();
    view.years = m_analysis.book.years.Entries();
    // When the year list has shrunk after a reload, a year position past its end falls back to 0.
    if (view.yearSel >= static_cast<int>(view.years.size())) {
        view.yearSel = 0;
    }
    const AnalysisFilters f = Filters();
    const ConnectionHistory& history = m_analysis.history;
    // Room for every connection once, so that a change to the whole log moves no row twice; it
    // takes memory only as rows are written.
    if (view.rows.capacity() < history.ConnectionCount()) {
        // The extra 1/32 leaves room for connections that give more than one row; for example,
        // 3200 connections reserve 3300 rows.
        view.rows.reserve(history.ConnectionCount() + history.ConnectionCount() / 32);
    }
    history.Rows(f, view.rows);
    // Connections are counted from the rows before sorting, because one connection can span
    // several rows.
    const std::size_t connections = HistoryConnectionCount(view.rows);
    SortHistoryRows(view.rows, view.sortColumn, view.sortDescending);
    const AnalysisTotals t = history.Totals(f);
    view.totals = "Spojení: " + std::to_string(connections) + "   čas: " + HistoryDuration(t.seconds) +
                  "   účtováno: " + HistoryDuration(t.charged) + "   cena: " + HistoryPrice(t.price) + " Kč";
    Chart chart = view.chart == ChartKind::Days ? history.DailyChart(f) : history.MonthlyChart(f);
    // The kind that is shown comes from the returned chart, not from the request.
    view.chartShown = chart.kind;
    view.bars = std::move(chart.bars);
    std::uint64_t maxPrice = 0;
    std::uint64_t maxSeconds = 0;
    for (const ChartBar& bar : view.bars) {
        maxPrice = std::max(maxPrice, bar.price);
        maxSeconds = std::max(maxSeconds, bar.seconds);
    }
    // Price is in hal, so 12345 becomes 123.45 Kč; seconds become hours, so 5400 becomes 1.5.
    view.costAxis = NiceAxis(static_cast<double>(maxPrice) / 100.0);
    view.hoursAxis = NiceAxis(static_cast<double>(maxSeconds) / 3600.0);
}

void HistoryUnit::OnSort(int column)
{
    // A column outside the list of history columns is ignored.
    if (column < 0 || column >= static_cast<int>(HistoryColumns().size())) {
        return;
    }
    // Clicking the same column again flips the sort direction, and a new column starts ascending:
    // column 2 ascending, then 2 gives descending, 2 again gives ascending, and 3 gives ascending.
    view.sortDescending = view.sortColumn == column && !view.sortDescending;
    view.sortColumn = column;
    Update();
}

void HistoryUnit::OnYearSelected(int position)
{
    // Positions are stored as given; Update resets only a year position that is out of range.
    view.yearSel = position;
    Update();
}

void HistoryUnit::OnMonthSelected(int position)
{
    view.monthSel = position;
    Update();
}

void HistoryUnit::OnWeekdaySelected(int position)
{
    view.weekdaySel = position;
    Update();
}

void HistoryUnit::OnBandSelected(int position)
{
    view.bandSel = position;
    Update();
}

void HistoryUnit::OnChartKind(ChartKind kind)
{
    view.chart = kind;
    Update();
}

} // namespace tarimetr
