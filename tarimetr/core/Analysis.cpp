/*
 * Decides which priced segments of logged connections pass the analysis filters, and adds up those
 * that do. A date passes when it lies in the selected billing month, in the selected year and
 * within the optional yyyymmdd range. The billing month runs from uctStart of that month to the
 * day before uctStartNext of the next month. Weekdays are judged separately, so callers can work
 * them out once. Selections count years after 2001, and index 0 of each Czech list entry means
 * "all", matching filter value 0.
 */
#include <tarimetr/Analysis.h>

namespace tarimetr {

bool SegmentFilter::DatePasses(int y, int m, int d) const
{
    // For month 3 with uctStart 15 and uctStartNext 15, 20 March and 14 April pass, while 15 April
    // and 14 March do not.
    const int month = m_f.monthSel;
    if (month != 0) {
        // The month after December wraps to 1.
        const int next = month % 12 + 1;
        if (!((m == month && d >= m_f.uctStart) || (m == next && d < m_f.uctStartNext))) {
            return false;
        }
    }
    if (m_f.yearSel != 0) {
        const int year = 2001 + m_f.yearSel;
        if (month == 12) {
            // December's billing period reaches into January of the next year.
            if ((m == 12 && y != year) || (m == 1 && y != year + 1)) {
                return false;
            }
        } else if (y != year) {
            return false;
        }
    }
    const int date = y * 10000 + m * 100 + d;
    return (m_f.fromDate == 0 || date >= m_f.fromDate) && (m_f.toDate == 0 || date <= m_f.toDate);
}

bool SegmentFilter::WeekdayPasses(int weekday) const
{
    // Weekdays are ISO numbers, 1 for Monday to 7 for Sunday. Value 8 keeps Monday to Friday, and
    // 9 keeps Saturday and Sunday.
    switch (m_f.filtrDenVTydnu) {
    case 0:
        return true;
    case 8:
        return weekday <= 5;
    case 9:
        return weekday >= 6;
    default:
        return weekday == m_f.filtrDenVTydnu;
    }
}

AnalysisTotals ChargeSum::Totals() const
{
    AnalysisTotals t = m_totals;
    if (m_newestIsShortFirst) {
        t.charged += 60; // its one charged minute counts as two
    }
    return t;
}

AnalysisTotals Analyse(const std::vector<ConnectionSegment>& segments, const AnalysisFilters& filters)
{
    // Gives the same totals as feeding the segments to a tally one by one, in their order.
    AnalysisTally tally(filters);
    for (const ConnectionSegment& s : segments) {
        tally.Add(s);
    }
    return tally.Totals();
}

MonthSelection SelectThisMonth(const LocalDateTime& now)
{
    return {now.year - 2001, now.month};
}

MonthSelection SelectLastMonth(const LocalDateTime& now)
{
    // January gives month 0, which is turned into December of the year before. January 2024
    // selects yearSel 22 (2023) and month 12.
    MonthSelection sel{now.year - 2001, now.month - 1};
    if (sel.monthSel == 0) {
        sel.monthSel = 12;
        sel.yearSel = now.year - 2002;
    }
    return sel;
}

std::vector<std::string> MonthListEntries()
{
    return {"Všechny",  "Leden", "Únor", "Březen", "Duben",    "Květen",  "Červen",
            "Červenec", "Srpen", "Září", "Říjen",  "Listopad", "Prosinec"};
}

std::vector<std::string> WeekdayListEntries()
{
    return {"Všechny", "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota", "Neděle", "Všední dny", "Víkend"};
}

std::vector<std::string> BandListEntries()
{
    return {"Všechna", "Špička", "Mimo špičku", "Noc"};
}

} // namespace tarimetr
