/*
 * Keeps a log's priced connections in compact form and answers the analysis panel's queries about
 * them: totals, per-day rows, day, month and year bar charts, and CSV text. Each connection is
 * stored once with the index of its first segment. Each segment is stored with a date key packing
 * year, month and day, and m_minDate and m_maxDate bound all keys. Every query goes through
 * ForEachPassing, which judges each date in that span once and then walks the segments in stored
 * order; Rows relies on that order to find each segment's connection. Small number writers build
 * text fields directly in fixed buffers.
 */
#include <tarimetr/ConnectionHistory.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tarimetr {

namespace {

constexpr std::uint32_t DateKey(int year, int month, int day)
{
    // Later dates always give larger keys, with five bits for the day and four for the month. For
    // example, 2024-03-05 gives 2024 * 512 + 3 * 32 + 5 = 1,036,389.
    return static_cast<std::uint32_t>(year) * 512u + static_cast<std::uint32_t>(month) * 32u +
           static_cast<std::uint32_t>(day);
}

int KeyYear(std::uint32_t key)
{
    return static_cast<int>(key / 512);
}
int KeyMonth(std::uint32_t key)
{
    return static_cast<int>(key / 32 % 16);
}
int KeyDay(std::uint32_t key)
{
    return static_cast<int>(key % 32);
}
/// Months counted from year 0, so that consecutive months are consecutive numbers.
int KeyMonthIndex(std::uint32_t key)
{
    // Consecutive months get consecutive numbers: December 2023 gives 2023 * 12 + 11 = 24287, and
    // January 2024 gives 24288.
    return KeyYear(key) * 12 + KeyMonth(key) - 1;
}

int DaysInMonth(int year, int month)
{
    using namespace std::chrono;
    // Gives the month's last day, leap years included: February 2024 gives 29.
    return static_cast<int>(static_cast<unsigned>(year_month_day_last{
        std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(
                                     month)}}}.day()));
}

bool ValidKey(std::uint32_t key)
{
    // The key range between two real dates also holds impossible keys, such as month 13 or 31
    // April. DailyChart walks that range and skips them.
    const int month = KeyMonth(key);
    return month >= 1 && month <= 12 && KeyDay(key) >= 1 && KeyDay(key) <= DaysInMonth(KeyYear(key), month);
}

// Digits written straight into a buffer, without a format string: the CSV of a long log is
// millions of these. Each returns the end of what it wrote.
char* PutNumber(char* p, std::uint64_t value)
{
    // Twenty digits hold the largest uint64, and the do-while writes a single "0" for zero.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        *p++ = digits[--n];
    }
    return p;
}

char* PutTwo(char* p, std::uint64_t value)
{
    // Always writes two digits with a leading zero; values from 100 up keep only their last two
    // digits.
    p[0] = static_cast<char>('0' + value / 10 % 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

/// One or two digits of a number below 100.
char* PutSmall(char* p, unsigned value)
{
    // Leading zeros are dropped. The value must be below 100, which PutDate ensures by taking the
    // remainder.
    if (value >= 10) {
        *p++ = static_cast<char>('0' + value / 10);
    }
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}

char* PutDate(char* p, int year, int month, int day)
{
    p = PutSmall(p, static_cast<unsigned>(day) % 100);
    *p++ = '.';
    p = PutSmall(p, static_cast<unsigned>(month) % 100);
    *p++ = '.';
    // A four-digit year is written as two pairs, so 5 March 2024 becomes "5.3.2024".
    if (year >= 1000 && year <= 9999) {
        p = PutTwo(PutTwo(p, static_cast<unsigned>(year) / 100), static_cast<unsigned>(year) % 100);
        return p;
    }
    return PutNumber(p, static_cast<std::uint64_t>(year));
}

char* PutDuration(char* p, std::uint64_t seconds)
{
    const std::uint64_t hours = seconds / 3600;
    // Hours are unpadded while minutes and seconds are padded: 3723 gives "1:02:03". Hours from
    // 100 up use the general writer.
    p = hours < 100 ? PutSmall(p, static_cast<unsigned>(hours)) : PutNumber(p, hours);
    *p++ = ':';
    p = PutTwo(p, seconds / 60 % 60);
    *p++ = ':';
    return PutTwo(p, seconds % 60);
}

char* PutPrice(char* p, std::uint64_t hal)
{
    // Uses a decimal comma: 12345 hal gives "123,45".
    p = PutNumber(p, hal / 100);
    *p++ = ',';
    return PutTwo(p, hal % 100);
}

/// Room for any one field: 20 digits of hours and ":mm:ss".
constexpr std::size_t kFieldRoom = 32;

} // namespace

void AddToHistoryRows(std::vector<HistoryRow>& rows, bool sameConnection, const HistoryRow& connection, int year,
                      int month, int day, int band, std::uint32_t seconds, std::uint32_t price)
{
    // A new row starts for each new connection, and again whenever its segments cross into another
    // counted day. So a connection over midnight gives two rows with the same start.
    if (!sameConnection || rows.empty() || rows.back().countedDay != day || rows.back().countedMonth != month ||
        rows.back().countedYear != year) {
        HistoryRow row;
        row.year = connection.year;
        row.month = connection.month;
        row.day = connection.day;
        row.startSecond = connection.startSecond;
        row.duration = connection.duration;
        row.countedYear = static_cast<std::uint16_t>(year);
        row.countedMonth = static_cast<std::uint8_t>(month);
        row.countedDay = static_cast<std::uint8_t>(day);
        rows.push_back(row);
    }
    HistoryRow& row = rows.back();
    row.seconds += seconds;
    // Bands run from 1 to 3, so the band minus one indexes bandSeconds.
    row.bandSeconds[band - 1] += seconds;
    row.price += price;
}

void ConnectionHistory::Clear()
{
    m_segments.clear();
    m_connections.clear();
    // The extremes start inverted so that the first segment's date sets both.
    m_minDate = UINT32_MAX;
    m_maxDate = 0;
}

void ConnectionHistory::Add(const LoggedConnection& connection, const std::vector<ConnectionSegment>& segments)
{
    // The connection records where its segments will start before they are appended. A connection
    // with no segments shares that index with the next one, and Rows passes over it.
    m_connections.push_back({static_cast<std::uint32_t>(m_segments.size()),
                             DateKey(connection.date.year, connection.date.month, connection.date.day),
                             static_cast<std::uint32_t>(connection.startSecond), connection.duration});
    for (const ConnectionSegment& s : segments) {
        const std::uint32_t date = DateKey(s.year, s.month, s.day);
        m_minDate = std::min(m_minDate, date);
        m_maxDate = std::max(m_maxDate, date);
        m_segments.push_back({s.price, s.seconds, date, static_cast<std::uint32_t>(s.weekday),
                              static_cast<std::uint32_t>(s.band), s.first ? 1u : 0u});
    }
}

std::vector<std::uint8_t> ConnectionHistory::DateTable(const AnalysisFilters& filters) const
{
    std::vector<std::uint8_t> table;
    if (m_segments.empty()) {
        return table;
    }
    const SegmentFilter filter(filters);
    // Stores one byte per key from the lowest to the highest, about 512 per year, so DatePasses
    // runs once per key rather than once per segment.
    table.resize(m_maxDate - m_minDate + 1);
    for (std::uint32_t key = m_minDate; key <= m_maxDate; ++key) {
        table[key - m_minDate] = filter.DatePasses(KeyYear(key), KeyMonth(key), KeyDay(key)) ? 1 : 0;
    }
    return table;
}

template <typename Visit>
void ConnectionHistory::ForEachPassing(const AnalysisFilters& f, Visit visit) const
{
    const std::vector<std::uint8_t> dates = DateTable(f);
    const SegmentFilter filter(f);
    // Seven weekdays and three bands: looked up, not judged, for each of millions of segments.
    bool weekdays[8];
    bool bands[4];
    // The arrays are indexed directly by the stored weekday and band, which must stay within 0..7
    // and 0..3.
    for (int i = 0; i < 8; ++i) {
        weekdays[i] = filter.WeekdayPasses(i);
    }
    for (int i = 0; i < 4; ++i) {
        bands[i] = filter.BandPasses(i);
    }
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        // Every stored date lies between m_minDate and m_maxDate, so the table index is in range.
        // visit sees the segments in stored order.
        if (dates[s.date - m_minDate] != 0 && weekdays[s.weekday] && bands[s.band]) {
            visit(i, s);
        }
    }
}

AnalysisTotals ConnectionHistory::Totals(const AnalysisFilters& filters) const
{
    ChargeSum sum;
    // s.first is passed on because ChargeSum's totals depend on it.
    ForEachPassing(filters, [&](std::size_t, const Segment& s) { sum.Add(s.price, s.seconds, s.first != 0); });
    return sum.Totals();
}

std::vector<HistoryRow> ConnectionHistory::Rows(const AnalysisFilters& filters) const
{
    std::vector<HistoryRow> rows;
    Rows(filters, rows);
    return rows;
}

void ConnectionHistory::Rows(const AnalysisFilters& filters, std::vector<HistoryRow>& rows) const
{
    rows.clear();
    std::size_t connection = 0;
    // No connection has this index, so the first passing segment always fills the head.
    std::size_t rowConnection = SIZE_MAX;
    HistoryRow head;
    ForEachPassing(filters, [&](std::size_t index, const Segment& s) {
        // Segments come in order; the connection is the last one that starts at or before them.
        while (connection + 1 < m_connections.size() && m_connections[connection + 1].firstSegment <= index) {
            ++connection;
        }
        // Segments skipped by the filter do not split a connection: its next passing segment still
        // counts as the same connection.
        const bool same = rowConnection == connection;
        if (!same) {
            const Connection& c = m_connections[connection];
            head.year = static_cast<std::uint16_t>(KeyYear(c.date));
            head.month = static_cast<std::uint8_t>(KeyMonth(c.date));
            head.day = static_cast<std::uint8_t>(KeyDay(c.date));
            head.startSecond = c.startSecond;
            head.duration = c.duration;
            rowConnection = connection;
        }
        AddToHistoryRows(rows, same, head, KeyYear(s.date), KeyMonth(s.date), KeyDay(s.date), static_cast<int>(s.band),
                         s.seconds, s.price);
    });
}

Chart ConnectionHistory::MonthBars(const AnalysisFilters& f, bool fillGaps) const
{
    Chart chart{ChartKind::Months, {}};
    if (m_segments.empty()) {
        return chart;
    }
    const int first = KeyMonthIndex(m_minDate);
    // Holds one slot per month from the first stored month to the last, whether or not anything
    // passed.
    std::vector<ChartBar> months(static_cast<std::size_t>(KeyMonthIndex(m_maxDate) - first + 1));
    std::vector<std::uint8_t> seen(months.size(), 0);
    ForEachPassing(f, [&](std::size_t, const Segment& s) {
        const auto i = static_cast<std::size_t>(KeyMonthIndex(s.date) - first);
        months[i].price += s.price;
        months[i].seconds += s.seconds;
        seen[i] = 1;
    });
    const auto begin = std::find(seen.begin(), seen.end(), 1);
    if (begin == seen.end()) {
        return chart;
    }
    const auto end = std::find(seen.rbegin(), seen.rend(), 1).base();
    // With passing months only in 11/2023 and 2/2024, fillGaps shows 4 bars, and otherwise 2.
    const auto shown = fillGaps ? static_cast<std::size_t>(end - begin)
                                : static_cast<std::size_t>(std::count(begin, end, std::uint8_t{1}));
    if (shown > kMaxBars) {
        // Every year from the first to the last one with a connection.
        chart.kind = ChartKind::Years;
        // A month index divided by 12 gives the year: 24290 gives 2024.
        const int firstYear = (first + static_cast<int>(begin - seen.begin())) / 12;
        const int lastYear = (first + static_cast<int>(end - seen.begin()) - 1) / 12;
        chart.bars.resize(static_cast<std::size_t>(lastYear - firstYear + 1));
        // Unseen months add zero, so every year in the span gets a bar, even an empty one.
        for (auto it = begin; it != end; ++it) {
            const auto i = static_cast<std::size_t>(it - seen.begin());
            ChartBar& year = chart.bars[static_cast<std::size_t>((first + static_cast<int>(i)) / 12 - firstYear)];
            year.price += months[i].price;
            year.seconds += months[i].seconds;
        }
        for (std::size_t y = 0; y < chart.bars.size(); ++y) {
            chart.bars[y].label = std::to_string(firstYear + static_cast<int>(y));
        }
        return chart;
    }
    for (auto it = begin; it != end; ++it) {
        // Months without a connection are bars of 0, so the axis runs evenly.
        if (!fillGaps && *it == 0) {
            continue;
        }
        const auto i = static_cast<std::size_t>(it - seen.begin());
        const int index = first + static_cast<int>(i);
        // Short enough to stand upright under a bar: "3/26".
        char label[16];
        // Month index 24290 gives the label "3/24".
        std::snprintf(label, sizeof label, "%d/%02d", index % 12 + 1, index / 12 % 100);
        months[i].label = label;
        chart.bars.push_back(std::move(months[i]));
    }
    return chart;
}

Chart ConnectionHistory::DailyChart(const AnalysisFilters& f) const
{
    // The days shown: the billing period's, or every day from the first to the last one passing.
    std::vector<std::uint32_t> days;
    // When both year and month are set, the days come from the billing period. December 2024 with
    // uctStart 20 and uctStartNext 20 runs from 20.12.2024 to 31.12.2024, then from 1.1.2025 to
    // 19.1.2025.
    if (f.yearSel != 0 && f.monthSel != 0) {
        const int year = 2001 + f.yearSel;
        const int next = f.monthSel % 12 + 1;
        const int nextYear = f.monthSel == 12 ? year + 1 : year;
        for (int d = f.uctStart; d <= DaysInMonth(year, f.monthSel); ++d) {
            days.push_back(DateKey(year, f.monthSel, d));
        }
        for (int d = 1; d < f.uctStartNext && d <= DaysInMonth(nextYear, next); ++d) {
            days.push_back(DateKey(nextYear, next, d));
        }
    }
    // byKey spans the whole key range and is empty when there are no segments. firstKey and
    // lastKey stay inverted if nothing passes, so no days are listed then.
    std::vector<ChartBar> byKey(m_segments.empty() ? 0 : m_maxDate - m_minDate + 1);
    std::uint32_t firstKey = UINT32_MAX;
    std::uint32_t lastKey = 0;
    ForEachPassing(f, [&](std::size_t, const Segment& s) {
        ChartBar& bar = byKey[s.date - m_minDate];
        bar.price += s.price;
        bar.seconds += s.seconds;
        firstKey = std::min<std::uint32_t>(firstKey, s.date);
        lastKey = std::max<std::uint32_t>(lastKey, s.date);
    });
    if (days.empty() && firstKey <= lastKey) {
        for (std::uint32_t key = firstKey; key <= lastKey; ++key) {
            if (!ValidKey(key)) {
                continue;
            }
            // Past kMaxBars the chart becomes monthly, with gaps filled only when no month is
            // selected.
            if (days.size() == kMaxBars) {
                // Too many days for bars that can be told apart.
                return MonthBars(f, f.monthSel == 0);
            }
            days.push_back(key);
        }
    }
    Chart chart;
    chart.bars.reserve(days.size());
    for (const std::uint32_t key : days) {
        ChartBar bar;
        // Days of the billing period outside the stored range keep an empty bar.
        if (key >= m_minDate && key <= m_maxDate) {
            bar = byKey[key - m_minDate];
        }
        // Day and month: the days of a period can fall into two months.
        bar.label = std::to_string(KeyDay(key)) + "." + std::to_string(KeyMonth(key)) + ".";
        chart.bars.push_back(std::move(bar));
    }
    return chart;
}

Chart ConnectionHistory::MonthlyChart(const AnalysisFilters& filters) const
{
    // Only the weekday, band and billing days still apply, so the chart covers the whole log with
    // gaps filled.
    AnalysisFilters f = filters;
    f.yearSel = 0;
    f.monthSel = 0;
    f.fromDate = 0;
    f.toDate = 0;
    return MonthBars(f, true);
}

AxisScale NiceAxis(double max)
{
    constexpr int kMaxSteps = 5;
    // Written as a negation so that a NaN also falls back to 1.
    if (!(max > 0)) {
        max = 1; // an empty chart still gets a readable axis
    }
    double power = 0.01;
    for (;;) {
        // Tries steps of 1, 2 and 5 times a power of ten, starting from 0.01; the first step that
        // needs at most five steps wins. For 730, a step of 200 needs ceil(3.65) = 4 steps, which
        // gives a top of 800, 5 ticks and no decimals.
        for (const int factor : {1, 2, 5}) {
            const double step = power * factor;
            // The small subtraction keeps an exact multiple from being rounded up by a step: 1000
            // over 200 stays at 5 steps.
            const double steps = std::ceil(max / step - 1e-9);
            if (steps <= kMaxSteps) {
                AxisScale axis;
                axis.step = step;
                axis.top = steps * step;
                axis.ticks = static_cast<int>(steps) + 1;
                axis.decimals = power >= 1 ? 0 : (power >= 0.1 ? 1 : 2);
                return axis;
            }
        }
        power *= 10;
    }
}

std::size_t HistoryConnectionCount(const std::vector<HistoryRow>& rows)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        // The rows of one connection follow each other and share its start.
        if (i == 0 || r.startSecond != rows[i - 1].startSecond || r.day != rows[i - 1].day ||
            r.month != rows[i - 1].month || r.year != rows[i - 1].year) {
            ++count;
        }
    }
    return count;
}

void SortHistoryRows(std::vector<HistoryRow>& rows, int column, bool descending)
{
    if (column < 0) {
        return;
    }
    const auto key = [column](const HistoryRow& r) -> std::uint64_t {
        switch (column) {
        case 0:
            // The date sits above 17 bits that hold startSecond (up to 131071), so rows order by
            // date first and then by start.
            return (static_cast<std::uint64_t>(DateKey(r.year, r.month, r.day)) << 17) | r.startSecond;
        case 1:
            return (static_cast<std::uint64_t>(DateKey(r.countedYear, r.countedMonth, r.countedDay)) << 17) |
                   r.startSecond;
        case 2:
            return r.startSecond % 86400;
        case 3:
            // The end time of day wraps past midnight: a start at 82800 lasting 7200 gives 3600.
            return (r.startSecond + r.duration) % 86400;
        case 4:
            return r.seconds;
        case 5:
        case 6:
        case 7:
            return r.bandSeconds[column - 5];
        default:
            // Column 8 (price) and any higher column sort by price.
            return r.price;
        }
    };
    // The keys once, beside the row numbers: sorting a million rows of 36 bytes each moves far more.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        order[i] = {key(rows[i]), static_cast<std::uint32_t>(i)};
    }
    if (descending) {
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            // The row index breaks ties in ascending order, so equal keys keep their previous
            // order when sorting downward.
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
    } else {
        // Pairs compare the key first and then the index, so ties keep their previous order here
        // as well.
        std::sort(order.begin(), order.end());
    }
    std::vector<HistoryRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& [k, i] : order) {
        sorted.push_back(rows[i]);
    }
    rows.swap(sorted);
}

std::string HistoryDate(const HistoryRow& row)
{
    char text[kFieldRoom];
    return {text, PutDate(text, row.year, row.month, row.day)};
}

std::string HistoryCountedDate(const HistoryRow& row)
{
    char text[kFieldRoom];
    return {text, PutDate(text, row.countedYear, row.countedMonth, row.countedDay)};
}

std::string HistoryClock(std::uint32_t secondOfDay)
{
    char text[kFieldRoom];
    // The time is reduced to one day's seconds, so it never exceeds 23:59:59.
    return {text, PutDuration(text, secondOfDay % 86400)};
}

std::string HistoryDuration(std::uint64_t seconds)
{
    char text[kFieldRoom];
    return {text, PutDuration(text, seconds)};
}

std::string HistoryPrice(std::uint64_t hal)
{
    char text[kFieldRoom];
    return {text, PutPrice(text, hal)};
}

std::vector<std::string> HistoryColumns()
{
    return {"Datum", "Započteno", "Začátek", "Konec", "Trvání", "Špička", "Mimo špičku", "Noc", "Cena (Kč)"};
}

std::string HistoryCsvHeader()
{
    std::string csv = "\xEF\xBB\xBF";
    const std::vector<std::string> columns = HistoryColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Fields are separated by semicolons and lines end with CRLF, the same as in
        // AppendHistoryCsvRow.
        csv += (i == 0 ? "" : ";") + columns[i];
    }
    csv += "\r\n";
    return csv;
}

void AppendHistoryCsvRow(std::string& out, const HistoryRow& r)
{
    // Nine fields, each fitting with its separator within kFieldRoom bytes. The line is built here
    // and appended in one call.
    char line[9 * kFieldRoom];
    char* p = PutDate(line, r.year, r.month, r.day);
    *p++ = ';';
    p = PutDate(p, r.countedYear, r.countedMonth, r.countedDay);
    *p++ = ';';
    // Start and end are written as times of day, and the end wraps past midnight.
    p = PutDuration(p, r.startSecond % 86400);
    *p++ = ';';
    p = PutDuration(p, (r.startSecond + r.duration) % 86400);
    for (const std::uint32_t seconds : {r.seconds, r.bandSeconds[0], r.bandSeconds[1], r.bandSeconds[2]}) {
        *p++ = ';';
        p = PutDuration(p, seconds);
    }
    *p++ = ';';
    p = PutPrice(p, r.price);
    *p++ = '\r';
    *p++ = '\n';
    out.append(line, p);
}

std::string HistoryCsv(const std::vector<HistoryRow>& rows)
{
    std::string csv = HistoryCsvHeader();
    // About 72 bytes per row are reserved up front, so a long history needs fewer reallocations.
    csv.reserve(csv.size() + rows.size() * 72);
    for (const HistoryRow& r : rows) {
        AppendHistoryCsvRow(csv, r);
    }
    return csv;
}

} // namespace tarimetr
