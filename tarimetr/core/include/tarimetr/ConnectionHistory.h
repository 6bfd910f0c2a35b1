#pragma once

#include <tarimetr/Analysis.h>
#include <tarimetr/Pricing.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarimetr {

/// One logged connection as the log gives it, before pricing.
struct LoggedConnection
{
    CalendarDate date;
    int startSecond = 0;
    std::uint32_t duration = 0;
};

/// One row of the history: a connection with at least one piece that passes the filters, summed
/// over those pieces only.
struct HistoryRow
{
    int year = 0;
    int month = 0;
    int day = 0;
    std::uint32_t startSecond = 0;            ///< of the day the connection began
    std::uint32_t duration = 0;               ///< of the whole connection, for its end
    std::uint32_t seconds = 0;                ///< of the pieces that pass
    std::uint32_t bandSeconds[3] = {0, 0, 0}; ///< Peak, OffPeak, Night
    std::uint32_t price = 0;                  ///< haléř
};

/// One bar of the chart: a day of the month ("15") or a month ("3/26").
struct ChartBar
{
    std::string label;
    std::uint64_t price = 0;   ///< haléř
    std::uint64_t seconds = 0; ///< connected time
};

/// The priced log kept in memory once it has been read, so that a change of the filters never reads
/// it again: 12 bytes a segment and 16 a connection.
class ConnectionHistory
{
public:
    void Clear();
    /// Adds a connection with its segments in time order (the first one marked `first`).
    void Add(const LoggedConnection& connection, const std::vector<ConnectionSegment>& segments);

    std::size_t ConnectionCount() const { return m_connections.size(); }
    std::size_t SegmentCount() const { return m_segments.size(); }

    /// The same totals as AnalysisTally over the same segments.
    AnalysisTotals Totals(const AnalysisFilters& filters) const;
    /// The rows of the connections that pass, oldest first; their prices sum to Totals().price.
    std::vector<HistoryRow> Rows(const AnalysisFilters& filters) const;
    /// The same into `rows`, whose memory is reused from one filter change to the next.
    void Rows(const AnalysisFilters& filters, std::vector<HistoryRow>& rows) const;
    /// Cost and time per day: the days of the billing period when a year and a month are chosen,
    /// otherwise every day that has a connection.
    std::vector<ChartBar> DailyChart(const AnalysisFilters& filters) const;
    /// Cost and time per month over the whole log, under the weekday and band filters only.
    std::vector<ChartBar> MonthlyChart(const AnalysisFilters& filters) const;

private:
    struct Segment
    {
        std::uint32_t price;
        std::uint32_t seconds;
        std::uint32_t date : 23; ///< year × 512 + month × 32 + day
        std::uint32_t weekday : 3;
        std::uint32_t band : 2;
        std::uint32_t first : 1;
    };
    struct Connection
    {
        std::uint32_t firstSegment;
        std::uint32_t date;
        std::uint32_t startSecond;
        std::uint32_t duration;
    };

    /// Whether each date from m_minDate on passes the year and month filters.
    std::vector<std::uint8_t> DateTable(const AnalysisFilters& filters) const;
    template <typename Visit>
    void ForEachPassing(const AnalysisFilters& filters, Visit visit) const;

    std::vector<Segment> m_segments;
    std::vector<Connection> m_connections;
    std::uint32_t m_minDate = UINT32_MAX;
    std::uint32_t m_maxDate = 0;
};

/// Texts of a row and of the CSV: "2.3.2026", "9:05:00", "12:00:00" (hours as many as needed),
/// "12,34" (crowns with a decimal comma).
std::string HistoryDate(const HistoryRow& row);
std::string HistoryClock(std::uint32_t secondOfDay);
std::string HistoryDuration(std::uint64_t seconds);
std::string HistoryPrice(std::uint64_t hal);

/// The column titles of the table and of the CSV.
std::vector<std::string> HistoryColumns();

/// The rows as CSV for a spreadsheet in Czech settings: UTF-8 with a byte-order mark, ";" between
/// fields, CR LF line ends, dates d.m.yyyy, times h:mm:ss, prices in Kč with a decimal comma.
std::string HistoryCsv(const std::vector<HistoryRow>& rows);

} // namespace tarimetr
