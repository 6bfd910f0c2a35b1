#pragma once

#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ExportFile.h>
#include <tarimetr/Settings.h>
#include <tarimetr/TarimetrPrompts.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarimetr {

/// What the history window shows.
struct HistoryView
{
    std::vector<std::string> years; ///< the analysis panel's year list
    int yearSel = 0;
    int monthSel = 0;
    int weekdaySel = 0;
    int bandSel = 0;
    ChartKind chart = ChartKind::Days;      ///< as chosen
    ChartKind chartShown = ChartKind::Days; ///< as drawn: too many days are drawn as months
    int sortColumn = -1;                    ///< a column of HistoryColumns(); -1 in the log's order
    bool sortDescending = false;
    std::vector<HistoryRow> rows;
    std::string totals;
    std::vector<ChartBar> bars;
    AxisScale costAxis;  ///< Kč
    AxisScale hoursAxis; ///< hours connected
};

/// Asks where to save and writes `rows` as CSV; a file that cannot be written gets the log's write
/// message. False when nothing was written.
bool ExportHistoryCsv(const std::vector<HistoryRow>& rows, const std::string& logPath, TarimetrPrompts& prompts,
                      ExportFile& files);

/// The flows of "Historie spojení": the connections of the log as last loaded, under filters of its
/// own that start from the analysis panel's, with totals and a chart. No filter change reads the log.
class HistoryUnit
{
public:
    HistoryUnit(AnalysisPanel& analysis, TarimetrSettings& settings, TarimetrPrompts& prompts, ExportFile& files)
        : m_analysis(analysis), m_settings(settings), m_prompts(prompts), m_files(files)
    {}

    HistoryView view;

    /// The window opens: the panel's selection, then the rows.
    void Open();
    /// Brings the view up to a log loaded since; nothing when there was none.
    bool Refresh();

    void OnYearSelected(int position);
    void OnMonthSelected(int position);
    void OnWeekdaySelected(int position);
    void OnBandSelected(int position);
    void OnChartKind(ChartKind kind);
    /// A click on a column's title: sorted by it, ascending first, descending on the next click.
    void OnSort(int column);
    /// "Export do CSV...": the rows shown.
    void OnExport() { ExportHistoryCsv(view.rows, m_settings.soubor, m_prompts, m_files); }

    AnalysisFilters Filters() const;

private:
    void Update();

    AnalysisPanel& m_analysis;
    TarimetrSettings& m_settings;
    TarimetrPrompts& m_prompts;
    ExportFile& m_files;
    std::uint64_t m_shownLoad = 0;
};

} // namespace tarimetr
