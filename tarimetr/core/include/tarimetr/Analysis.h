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

/// Sums the segments that pass the filters as they come, in time order, keeping nothing of them.
/// The two-minute rule of a first segment applies while the charged time, summed newest first, is
/// below 120 seconds; every counted segment adds at least 60, so only the newest counted segment can
/// meet it, and it is settled when the totals are asked for.
class AnalysisTally
{
public:
    explicit AnalysisTally(const AnalysisFilters& filters) : m_filters(filters) {}

    void Add(const ConnectionSegment& segment);
    AnalysisTotals Totals() const;

private:
    AnalysisFilters m_filters;
    AnalysisTotals m_totals;
    bool m_newestIsShortFirst = false;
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
