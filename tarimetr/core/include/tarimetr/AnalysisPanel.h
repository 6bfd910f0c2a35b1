#pragma once

#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/Settings.h>
#include <tarimetr/TarimetrPrompts.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarimetr {

/// The flows of the log-analysis panel: loading the log, the year and month selection and the three
/// read-outs. The window fills its lists from `book.years` and the positions here, and shows the texts.
class AnalysisPanel
{
public:
    AnalysisPanel(TarimetrSettings& settings, TarimetrPrompts& prompts) : m_settings(settings), m_prompts(prompts) {}
    AnalysisPanel(const AnalysisPanel&) = delete;
    AnalysisPanel& operator=(const AnalysisPanel&) = delete;

    /// The years seen and whether an old record was met, over every load of this run.
    LogBook book;
    /// The log as last loaded, priced: filters are applied to it without reading the log again.
    ConnectionHistory history;
    int yearSel = 0;  ///< position in the year list
    int monthSel = 0; ///< position in the month list

    std::string totalTimeText = "0:00:00";
    std::string chargedTimeText = "0:00:00";
    std::string totalPriceText = "0,00 Kč";

    /// At the window's start: the year list reaches the current year.
    void Init(const LocalDateTime& now) { book.years.ExtendYearList(now.year); }

    /// Loads the log, selects the current month and recomputes. On Failed the load message has been
    /// shown; the window then unfolds and switches logging off.
    LogLoadResult LoadLogAndShow(const LocalDateTime& now);

    /// A reading of the log to be made off the window's thread; `serial` tells it from later ones.
    struct ReadRequest
    {
        std::string path;
        std::uint64_t serial = 0;
    };
    ReadRequest RequestRead() { return {m_settings.soubor, ++m_serial}; }

    /// Takes the reading of a request as LoadLogAndShow takes the log; nothing when a load or another
    /// request came since (the reading is stale then).
    std::optional<LogLoadResult> ApplyReading(LogReading reading, std::uint64_t serial, const LocalDateTime& now);

    /// "Znovu načíst" (also after each record written): reloads with the current selection, which falls
    /// back to all years when the selected year is no longer in the list.
    LogLoadResult ReloadLog();

    /// Recomputes the three read-outs from the selection and the persisted filters.
    AnalysisTotals Analyse();

    /// How many times the log has been loaded: a window that shows the history knows when to update.
    std::uint64_t Loads() const { return m_loads; }

    /// The panel's selection and the persisted filters and billing period.
    AnalysisFilters Filters() const;

    /// Totals of the log under other filters, the panel's read-outs untouched.
    AnalysisTotals Totals(const AnalysisFilters& filters) const;

    void SelectThisMonth(const LocalDateTime& now);
    void SelectLastMonth(const LocalDateTime& now);

private:
    LogLoadResult Load();
    /// Keeps the reading as the loaded log and shows its messages.
    LogLoadResult Take(LogReading reading);

    TarimetrSettings& m_settings;
    TarimetrPrompts& m_prompts;
    std::uint64_t m_loads = 0;
    std::uint64_t m_serial = 0; ///< of the last load or read request
};

} // namespace tarimetr
