#include <tarimetr/Analysis.h>

namespace tarimetr {

namespace {

bool Counts(const ConnectionSegment& s, const AnalysisFilters& f)
{
    const int m = f.monthSel;
    if (m != 0) {
        const int next = m % 12 + 1;
        const bool inPeriod = (s.month == m && s.day >= f.uctStart) || (s.month == next && s.day < f.uctStartNext);
        if (!inPeriod) {
            return false;
        }
    }
    if (f.yearSel != 0) {
        const int y = 2001 + f.yearSel;
        if (m == 12) {
            // December's billing period reaches into January of the next year.
            if (s.month == 12 && s.year != y) {
                return false;
            }
            if (s.month == 1 && s.year != y + 1) {
                return false;
            }
        } else if (s.year != y) {
            return false;
        }
    }
    const int date = s.year * 10000 + s.month * 100 + s.day;
    if ((f.fromDate != 0 && date < f.fromDate) || (f.toDate != 0 && date > f.toDate)) {
        return false;
    }
    switch (f.filtrDenVTydnu) {
    case 0:
        break;
    case 8:
        if (s.weekday > 5) {
            return false;
        }
        break;
    case 9:
        if (s.weekday < 6) {
            return false;
        }
        break;
    default:
        if (s.weekday != f.filtrDenVTydnu) {
            return false;
        }
    }
    return f.filtrAnalyzaPasmo == 0 || static_cast<int>(s.band) == f.filtrAnalyzaPasmo;
}

} // namespace

void AnalysisTally::Add(const ConnectionSegment& s)
{
    if (!Counts(s, m_filters)) {
        return;
    }
    m_totals.price += s.price;
    m_totals.seconds += s.seconds;
    m_totals.charged += s.seconds == 0 ? 60 : (static_cast<std::uint64_t>(s.seconds - 1) / 60 + 1) * 60;
    m_newestIsShortFirst = s.first && s.seconds <= 60;
}

AnalysisTotals AnalysisTally::Totals() const
{
    AnalysisTotals t = m_totals;
    if (m_newestIsShortFirst) {
        t.charged += 60; // its one charged minute counts as two
    }
    return t;
}

AnalysisTotals Analyse(const std::vector<ConnectionSegment>& segments, const AnalysisFilters& filters)
{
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
