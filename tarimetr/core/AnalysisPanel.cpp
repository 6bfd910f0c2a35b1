/*
 * Holds one log's connection history for the analysis panel, together with the selected year and
 * month, and turns them into the three total texts it shows. A log is either read directly through
 * Load or read elsewhere and handed in through ApplyReading. Both paths go through Take, which
 * keeps the history, widens the year list and reports the outcome through the prompts. Every Load
 * increases m_serial, so a reading handed in with an older serial is dropped. Filters combines the
 * selection with the weekday, band and billing-day settings.
 */
#include <tarimetr/AnalysisPanel.h>

#include <tarimetr/Messages.h>
#include <tarimetr/ReadOuts.h>

namespace tarimetr {

LogLoadResult AnalysisPanel::Load()
{
    ++m_serial;
    history.Clear(); // not two logs in memory at once
    return Take(ReadLog(m_settings.soubor));
}

LogLoadResult AnalysisPanel::Take(LogReading reading)
{
    ++m_loads;
    history = std::move(reading.history);
    // The year list only grows; reloading a log with fewer years does not shrink it.
    if (reading.years.yearCount() > book.years.yearCount()) {
        book.years.ExtendYearList(2001 + reading.years.yearCount());
    }
    // Once an old record has been seen, it stays flagged through later loads.
    book.oldRecordSeen = book.oldRecordSeen || reading.oldRecordSeen;
    const LogLoadResult result = TellLogLoad(reading.result, reading.error, book.oldRecordSeen, m_settings, m_prompts);
    if (result == LogLoadResult::Failed) {
        m_prompts.ShowMessage(msg::kLogLoadFailed, msg::kTitleError, MessageIcon::Error);
    }
    return result;
}

std::optional<LogLoadResult> AnalysisPanel::ApplyReading(LogReading reading, std::uint64_t serial,
                                                         const LocalDateTime& now)
{
    // A reading that started before a newer Load is ignored, and the panel is left untouched.
    if (serial != m_serial) {
        return std::nullopt;
    }
    const LogLoadResult result = Take(std::move(reading));
    if (result == LogLoadResult::Loaded) {
        // A fresh load shows the current month, while ReloadLog keeps the existing selection.
        SelectThisMonth(now);
        Analyse();
    }
    return result;
}

LogLoadResult AnalysisPanel::LoadLogAndShow(const LocalDateTime& now)
{
    const LogLoadResult result = Load();
    if (result == LogLoadResult::Loaded) {
        SelectThisMonth(now);
        Analyse();
    }
    return result;
}

LogLoadResult AnalysisPanel::ReloadLog()
{
    const LogLoadResult result = Load();
    if (result == LogLoadResult::Loaded) {
        // A selected year beyond the reloaded list falls back to 0, meaning all years.
        if (yearSel > book.years.yearCount()) {
            yearSel = 0;
        }
        Analyse();
    }
    return result;
}

AnalysisFilters AnalysisPanel::Filters() const
{
    AnalysisFilters f;
    f.yearSel = yearSel;
    f.monthSel = monthSel;
    f.filtrDenVTydnu = static_cast<int>(m_settings.filtrDenVTydnu);
    f.filtrAnalyzaPasmo = static_cast<int>(m_settings.filtrAnalyzaPasmo);
    f.uctStart = static_cast<int>(m_settings.uctStart);
    f.uctStartNext = static_cast<int>(m_settings.uctStartNext);
    return f;
}

AnalysisTotals AnalysisPanel::Analyse()
{
    // Totals and texts are recomputed from the whole history on every call.
    const AnalysisTotals t = history.Totals(Filters());
    totalTimeText = AnalysisTimeText(t.seconds);
    chargedTimeText = AnalysisTimeText(t.charged);
    totalPriceText = AnalysisPriceText(t.price);
    return t;
}

AnalysisTotals AnalysisPanel::Totals(const AnalysisFilters& filters) const
{
    return history.Totals(filters);
}

void AnalysisPanel::SelectThisMonth(const LocalDateTime& now)
{
    const MonthSelection sel = tarimetr::SelectThisMonth(now);
    yearSel = sel.yearSel;
    monthSel = sel.monthSel;
}

void AnalysisPanel::SelectLastMonth(const LocalDateTime& now)
{
    const MonthSelection sel = tarimetr::SelectLastMonth(now);
    yearSel = sel.yearSel;
    monthSel = sel.monthSel;
}

} // namespace tarimetr
