#pragma once

#include <tarimetr/LocalTime.h>
#include <tarimetr/Pricing.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarimetr {

/// List positions and billing period of the analysis panel; 0 in a list means "all".
struct AnalysisFilters
{
    int yearSel = 0;           ///< k: the year 2001 + k
    int monthSel = 0;          ///< 1..12: the billing month
    int filtrDenVTydnu = 0;    ///< 1..7 a weekday (Monday first), 8 workdays, 9 weekend
    int filtrAnalyzaPasmo = 0; ///< a TariffBand number
    int uctStart = 1;          ///< first day of the billing month
    int uctStartNext = 1;      ///< first day of the following billing month
    int fromDate = 0;          ///< yyyymmdd of the first day counted, 0 for no limit
    int toDate = 0;            ///< yyyymmdd of the last day counted, 0 for no limit
};

/// Sums are 64-bit so that no log, however long, wraps them.
struct AnalysisTotals
{
    std::uint64_t price = 0;   ///< haléř
    std::uint64_t seconds = 0; ///< connected time
    std::uint64_t charged = 0; ///< time rounded to charged minutes
};

/// Which segments count: the billing period, the year, the range of days, the weekday group and the
/// band. The one rule the panel, the report, the history and the export all apply.
class SegmentFilter
{
public:
    explicit SegmentFilter(const AnalysisFilters& filters) : m_f(filters) {}

    /// The billing month (from `uctStart` to the day before `uctStartNext` of the next month; December's
    /// period reaches into January of the next year), the year and the range of days.
    bool DatePasses(int year, int month, int day) const;
    /// 1..7 one weekday (Monday first), 8 workdays, 9 weekend, 0 any.
    bool WeekdayPasses(int weekday) const;
    bool BandPasses(int band) const { return m_f.filtrAnalyzaPasmo == 0 || band == m_f.filtrAnalyzaPasmo; }
    bool Passes(const ConnectionSegment& s) const
    {
        return DatePasses(s.year, s.month, s.day) && WeekdayPasses(s.weekday) && BandPasses(static_cast<int>(s.band));
    }

private:
    AnalysisFilters m_f;
};

/// Time charged for a counted segment: every started minute, and a minute for a piece of 0 seconds.
inline std::uint32_t ChargedSeconds(std::uint32_t seconds)
{
    return seconds == 0 ? 60 : ((seconds - 1) / 60 + 1) * 60;
}

/// Sums counted segments in time order. The two-minute rule of a first segment applies while the
/// charged time, summed newest first, is below 120 seconds; every counted segment adds at least 60,
/// so only the newest counted segment can meet it, and it is settled when the totals are asked for.
class ChargeSum
{
public:
    void Add(std::uint32_t price, std::uint32_t seconds, bool first)
    {
        m_totals.price += price;
        m_totals.seconds += seconds;
        m_totals.charged += ChargedSeconds(seconds);
        m_newestIsShortFirst = first && seconds <= 60;
    }
    AnalysisTotals Totals() const;

private:
    AnalysisTotals m_totals;
    bool m_newestIsShortFirst = false;
};

/// Sums the segments that pass the filters as they come, in time order, keeping nothing of them.
class AnalysisTally
{
public:
    explicit AnalysisTally(const AnalysisFilters& filters) : m_filter(filters) {}

    void Add(const ConnectionSegment& segment)
    {
        if (m_filter.Passes(segment)) {
            m_sum.Add(segment.price, segment.seconds, segment.first);
        }
    }
    AnalysisTotals Totals() const { return m_sum.Totals(); }

private:
    SegmentFilter m_filter;
    ChargeSum m_sum;
};

/// Totals of the segments that pass the filters; `segments` are in time order.
AnalysisTotals Analyse(const std::vector<ConnectionSegment>& segments, const AnalysisFilters& filters);

struct MonthSelection
{
    int yearSel = 0;
    int monthSel = 0;
};

MonthSelection SelectThisMonth(const LocalDateTime& now);
MonthSelection SelectLastMonth(const LocalDateTime& now);

/// Entries of the month, weekday and band lists, position 0 first.
std::vector<std::string> MonthListEntries();
std::vector<std::string> WeekdayListEntries();
std::vector<std::string> BandListEntries();

} // namespace tarimetr
