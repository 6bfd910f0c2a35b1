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

/// One row of the history: the pieces of one connection that pass the filters and fall on one day,
/// the day they are counted under. A connection that runs past midnight gives a row for each counted
/// day, so a range or a billing period that ends at midnight splits it where the totals do.
struct HistoryRow
{
    std::uint16_t year = 0; ///< the day the connection began
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint16_t countedYear = 0; ///< the day of the pieces summed here
    std::uint8_t countedMonth = 0;
    std::uint8_t countedDay = 0;
    std::uint32_t startSecond = 0;            ///< of the day the connection began
    std::uint32_t duration = 0;               ///< of the whole connection, for its end
    std::uint32_t seconds = 0;                ///< of the pieces that pass
    std::uint32_t bandSeconds[3] = {0, 0, 0}; ///< Peak, OffPeak, Night
    std::uint32_t price = 0;                  ///< haléř
};

/// Adds a passing piece of a connection to `rows`: to the last row when it is of the same connection
/// (`sameConnection`) and day, else as a new row after `connection` (its start, start second and
/// duration). Pieces come in time order.
void AddToHistoryRows(std::vector<HistoryRow>& rows, bool sameConnection, const HistoryRow& connection, int year,
                      int month, int day, int band, std::uint32_t seconds, std::uint32_t price);

enum class ChartKind { Days, Months, Years };

/// One bar of the chart: a day ("15.3.") or a month ("3/26").
struct ChartBar
{
    std::string label;
    std::uint64_t price = 0;   ///< haléř
    std::uint64_t seconds = 0; ///< connected time
};

struct Chart
{
    ChartKind kind = ChartKind::Days;
    std::vector<ChartBar> bars;
};

/// A value axis from 0 to `top` in `ticks` - 1 even steps of 1, 2 or 5 times a power of ten, labelled
/// with `decimals` places: 0,00 to 0,40 by 0,10 rather than 0 0 0 0 1.
struct AxisScale
{
    double top = 1;
    double step = 0.2;
    int ticks = 6;
    int decimals = 1;
};

/// The scale for values up to `max`, at most five steps and never finer than one hundredth.
AxisScale NiceAxis(double max);

/// More bars than this can no longer be told apart (nor drawn within a filter change): days give way
/// to months, months to years. Any billing period fits (at most 31 days of one month and 30 of the
/// next).
inline constexpr std::size_t kMaxBars = 62;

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
    /// Cost and time per day: every day of the billing period when a year and a month are chosen,
    /// otherwise every day from the first to the last one that passes. When those are more than
    /// kMaxBars, per month under the same filters, and per year when the months are too many
    /// (`kind` says which).
    Chart DailyChart(const AnalysisFilters& filters) const;
    /// Cost and time per month over the whole log, under the weekday and band filters only; per year
    /// when the months are more than kMaxBars.
    Chart MonthlyChart(const AnalysisFilters& filters) const;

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
    /// Bars per month of the passing segments, every month between the first and the last one
    /// given a bar when `fillGaps`; per year (every year between) when they are more than kMaxBars.
    Chart MonthBars(const AnalysisFilters& filters, bool fillGaps) const;

    std::vector<Segment> m_segments;
    std::vector<Connection> m_connections;
    std::uint32_t m_minDate = UINT32_MAX;
    std::uint32_t m_maxDate = 0;
};

/// How many connections `rows` in the log's order hold (a connection past midnight gives two rows).
std::size_t HistoryConnectionCount(const std::vector<HistoryRow>& rows);

/// Sorts rows by a column of HistoryColumns(); rows equal in it keep the log's order. -1 leaves
/// them as they are.
void SortHistoryRows(std::vector<HistoryRow>& rows, int column, bool descending);

/// Texts of a row and of the CSV: "2.3.2026", "9:05:00", "12:00:00" (hours as many as needed),
/// "12,34" (crowns with a decimal comma).
std::string HistoryDate(const HistoryRow& row);
std::string HistoryCountedDate(const HistoryRow& row);
std::string HistoryClock(std::uint32_t secondOfDay);
std::string HistoryDuration(std::uint64_t seconds);
std::string HistoryPrice(std::uint64_t hal);

/// The column titles of the table and of the CSV.
std::vector<std::string> HistoryColumns();

/// The CSV for a spreadsheet in Czech settings: UTF-8 with a byte-order mark, ";" between fields, CR
/// LF line ends, dates d.m.yyyy, times h:mm:ss, prices in Kč with a decimal comma. The header line,
/// one row appended to `out`, and the whole of `rows`.
std::string HistoryCsvHeader();
void AppendHistoryCsvRow(std::string& out, const HistoryRow& row);
std::string HistoryCsv(const std::vector<HistoryRow>& rows);

} // namespace tarimetr
