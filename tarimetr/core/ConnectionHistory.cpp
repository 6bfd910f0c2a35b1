#include <tarimetr/ConnectionHistory.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>

namespace tarimetr {

namespace {

constexpr std::uint32_t DateKey(int year, int month, int day)
{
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

/// The year, month and date-range parts of the analysis filters, as AnalysisTally applies them.
bool DatePasses(int y, int m, int d, const AnalysisFilters& f)
{
    const int month = f.monthSel;
    if (month != 0) {
        const int next = month % 12 + 1;
        if (!((m == month && d >= f.uctStart) || (m == next && d < f.uctStartNext))) {
            return false;
        }
    }
    if (f.yearSel != 0) {
        const int year = 2001 + f.yearSel;
        if (month == 12) {
            if ((m == 12 && y != year) || (m == 1 && y != year + 1)) {
                return false;
            }
        } else if (y != year) {
            return false;
        }
    }
    const int date = y * 10000 + m * 100 + d;
    return (f.fromDate == 0 || date >= f.fromDate) && (f.toDate == 0 || date <= f.toDate);
}

int DaysInMonth(int year, int month)
{
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(year_month_day_last{
        std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(
                                     month)}}}.day()));
}

std::uint32_t ChargedSeconds(std::uint32_t seconds)
{
    return seconds == 0 ? 60 : ((seconds - 1) / 60 + 1) * 60;
}

} // namespace

void ConnectionHistory::Clear()
{
    m_segments.clear();
    m_connections.clear();
    m_minDate = UINT32_MAX;
    m_maxDate = 0;
}

void ConnectionHistory::Add(const LoggedConnection& connection, const std::vector<ConnectionSegment>& segments)
{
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
    table.resize(m_maxDate - m_minDate + 1);
    for (std::uint32_t key = m_minDate; key <= m_maxDate; ++key) {
        table[key - m_minDate] = DatePasses(KeyYear(key), KeyMonth(key), KeyDay(key), filters) ? 1 : 0;
    }
    return table;
}

template <typename Visit>
void ConnectionHistory::ForEachPassing(const AnalysisFilters& f, Visit visit) const
{
    const std::vector<std::uint8_t> dates = DateTable(f);
    const unsigned weekday = static_cast<unsigned>(f.filtrDenVTydnu);
    const unsigned band = static_cast<unsigned>(f.filtrAnalyzaPasmo);
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        if (dates[s.date - m_minDate] == 0) {
            continue;
        }
        if (weekday != 0 && (weekday == 8 ? s.weekday > 5 : (weekday == 9 ? s.weekday < 6 : s.weekday != weekday))) {
            continue;
        }
        if (band != 0 && s.band != band) {
            continue;
        }
        visit(i, s);
    }
}

AnalysisTotals ConnectionHistory::Totals(const AnalysisFilters& filters) const
{
    AnalysisTotals t;
    bool newestIsShortFirst = false;
    ForEachPassing(filters, [&](std::size_t, const Segment& s) {
        t.price += s.price;
        t.seconds += s.seconds;
        t.charged += ChargedSeconds(s.seconds);
        newestIsShortFirst = s.first != 0 && s.seconds <= 60;
    });
    if (newestIsShortFirst) {
        t.charged += 60; // its one charged minute counts as two
    }
    return t;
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
    std::size_t rowConnection = SIZE_MAX;
    ForEachPassing(filters, [&](std::size_t index, const Segment& s) {
        // Segments come in order; the connection is the last one that starts at or before them.
        while (connection + 1 < m_connections.size() && m_connections[connection + 1].firstSegment <= index) {
            ++connection;
        }
        const Connection& c = m_connections[connection];
        if (rowConnection != connection) {
            HistoryRow row;
            row.year = static_cast<std::uint16_t>(KeyYear(c.date));
            row.month = static_cast<std::uint8_t>(KeyMonth(c.date));
            row.day = static_cast<std::uint8_t>(KeyDay(c.date));
            row.startSecond = c.startSecond;
            row.duration = c.duration;
            rows.push_back(row);
            rowConnection = connection;
        }
        HistoryRow& row = rows.back();
        row.seconds += s.seconds;
        row.bandSeconds[s.band - 1] += s.seconds;
        row.price += s.price;
    });
}

std::vector<ChartBar> ConnectionHistory::DailyChart(const AnalysisFilters& f) const
{
    std::map<std::uint32_t, ChartBar> days;
    if (f.yearSel != 0 && f.monthSel != 0) {
        const int year = 2001 + f.yearSel;
        const int next = f.monthSel % 12 + 1;
        const int nextYear = f.monthSel == 12 ? year + 1 : year;
        for (int d = f.uctStart; d <= DaysInMonth(year, f.monthSel); ++d) {
            days[DateKey(year, f.monthSel, d)];
        }
        for (int d = 1; d < f.uctStartNext && d <= DaysInMonth(nextYear, next); ++d) {
            days[DateKey(nextYear, next, d)];
        }
    }
    ForEachPassing(f, [&](std::size_t, const Segment& s) {
        ChartBar& bar = days[s.date];
        bar.price += s.price;
        bar.seconds += s.seconds;
    });
    std::vector<ChartBar> bars;
    bars.reserve(days.size());
    for (auto& [key, bar] : days) {
        bar.label = std::to_string(KeyDay(key));
        bars.push_back(std::move(bar));
    }
    return bars;
}

std::vector<ChartBar> ConnectionHistory::MonthlyChart(const AnalysisFilters& filters) const
{
    AnalysisFilters f = filters;
    f.yearSel = 0;
    f.monthSel = 0;
    f.fromDate = 0;
    f.toDate = 0;
    std::map<int, ChartBar> months;
    ForEachPassing(f, [&](std::size_t, const Segment& s) {
        ChartBar& bar = months[KeyYear(s.date) * 12 + KeyMonth(s.date) - 1];
        bar.price += s.price;
        bar.seconds += s.seconds;
    });
    if (!months.empty()) {
        // Months without a connection are bars of 0, so the axis runs evenly.
        const int first = months.begin()->first;
        const int last = months.rbegin()->first;
        for (int m = first; m <= last; ++m) {
            months[m];
        }
    }
    std::vector<ChartBar> bars;
    bars.reserve(months.size());
    for (auto& [index, bar] : months) {
        // Short enough to stand upright under a bar: "3/26".
        char label[16];
        std::snprintf(label, sizeof label, "%d/%02d", index % 12 + 1, index / 12 % 100);
        bar.label = label;
        bars.push_back(std::move(bar));
    }
    return bars;
}

std::string HistoryDate(const HistoryRow& row)
{
    return std::to_string(row.day) + "." + std::to_string(row.month) + "." + std::to_string(row.year);
}

std::string HistoryClock(std::uint32_t secondOfDay)
{
    secondOfDay %= 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

std::string HistoryDuration(std::uint64_t seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string HistoryPrice(std::uint64_t hal)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llu,%02llu", static_cast<unsigned long long>(hal / 100),
                  static_cast<unsigned long long>(hal % 100));
    return text;
}

std::vector<std::string> HistoryColumns()
{
    return {"Datum", "Začátek", "Konec", "Trvání", "Špička", "Mimo špičku", "Noc", "Cena (Kč)"};
}

std::string HistoryCsv(const std::vector<HistoryRow>& rows)
{
    std::string csv = "\xEF\xBB\xBF";
    const std::vector<std::string> columns = HistoryColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        csv += (i == 0 ? "" : ";") + columns[i];
    }
    csv += "\r\n";
    csv.reserve(csv.size() + rows.size() * 64);
    for (const HistoryRow& r : rows) {
        csv += HistoryDate(r) + ";" + HistoryClock(r.startSecond) + ";" + HistoryClock(r.startSecond + r.duration) +
               ";" + HistoryDuration(r.seconds) + ";" + HistoryDuration(r.bandSeconds[0]) + ";" +
               HistoryDuration(r.bandSeconds[1]) + ";" + HistoryDuration(r.bandSeconds[2]) + ";" +
               HistoryPrice(r.price) + "\r\n";
    }
    return csv;
}

} // namespace tarimetr
