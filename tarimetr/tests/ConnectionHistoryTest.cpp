// The priced log kept in memory: the same totals as the tally that reads the log, rows that add up to
// them, the CSV, and the chart's buckets.
#include "TestSupport.h"

#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ConnectionLog.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace tarimetr;

namespace {

/// Connections of every length and programme around band edges, month ends and a New Year, read as
/// the program reads its log.
struct VariedLog
{
    std::string bytes = kLogHeaderRecord;

    VariedLog()
    {
        std::uint32_t seed = 7;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        const std::int64_t base = test::PragueTime(2025, 11, 20, 0, 0, 0);
        for (int i = 0; i < 400; ++i) {
            ConnectionRecord r;
            r.connectionStart = base + static_cast<std::int64_t>(next() % (70 * 86400));
            r.lastTick = r.connectionStart + (i % 7 == 0 ? next() % 60 : next() % (6 * 3600));
            r.program = 1 + static_cast<int>(next() % 5);
            r.iProgram = static_cast<int>(next() % 6);
            bytes += BuildLogRecord(r);
        }
    }

    ConnectionHistory History() const
    {
        ConnectionHistory history;
        LogBook book;
        book.onConnection = [&history](const LoggedConnection& c, const std::vector<ConnectionSegment>& s) {
            history.Add(c, s);
        };
        Read(book);
        return history;
    }

    AnalysisTotals Tally(const AnalysisFilters& f) const
    {
        AnalysisTally tally(f);
        LogBook book;
        book.onSegment = [&tally](const ConnectionSegment& s) { tally.Add(s); };
        Read(book);
        return tally.Totals();
    }

    void Read(LogBook& book) const
    {
        std::istringstream in(bytes);
        const char* error = nullptr;
        EXPECT_EQ(ParseLogStream(in, book, &error), LogLoadResult::Loaded);
    }
};

AnalysisFilters Filters(int yearSel, int monthSel, int weekday, int band, int start = 1, int next = 1)
{
    AnalysisFilters f;
    f.yearSel = yearSel;
    f.monthSel = monthSel;
    f.filtrDenVTydnu = weekday;
    f.filtrAnalyzaPasmo = band;
    f.uctStart = start;
    f.uctStartNext = next;
    return f;
}

} // namespace

TEST(ConnectionHistory, FilteredInMemoryAsTheLogReaderTalliesAndRowsAddUp)
{
    const VariedLog log;
    const ConnectionHistory history = log.History();
    ASSERT_EQ(history.ConnectionCount(), 400u);
    AnalysisFilters range;
    range.fromDate = 20251224;
    range.toDate = 20260105;
    for (const AnalysisFilters& f :
         {Filters(0, 0, 0, 0), Filters(24, 12, 0, 0, 15, 15), Filters(25, 1, 9, 0), Filters(0, 12, 8, 1),
          Filters(25, 2, 0, 3, 10, 3), Filters(24, 11, 6, 2), Filters(26, 1, 0, 0), range}) {
        SCOPED_TRACE(testing::Message() << f.yearSel << "/" << f.monthSel << " weekday " << f.filtrDenVTydnu << " band "
                                        << f.filtrAnalyzaPasmo << " from " << f.fromDate);
        const AnalysisTotals want = log.Tally(f);
        const AnalysisTotals got = history.Totals(f);
        EXPECT_EQ(got.price, want.price);
        EXPECT_EQ(got.seconds, want.seconds);
        EXPECT_EQ(got.charged, want.charged);

        std::uint64_t price = 0;
        std::uint64_t seconds = 0;
        for (const HistoryRow& row : history.Rows(f)) {
            price += row.price;
            seconds += row.seconds;
            EXPECT_EQ(row.seconds, row.bandSeconds[0] + row.bandSeconds[1] + row.bandSeconds[2]);
        }
        EXPECT_EQ(price, want.price);
        EXPECT_EQ(seconds, want.seconds);
    }
}

TEST(ConnectionHistory, RowCarriesItsBandPiecesAndTheCsvIsForCzechSpreadsheets)
{
    // Monday 4 March 2002 from 17:59:30 for 0:03:00: 120 s peak (2,80), 60 s off-peak (1,10).
    ConnectionHistory history;
    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection({2002, 3, 4, 1}, 17 * 3600 + 59 * 60 + 30, 180, 2, 0, segments);
    history.Add({{2002, 3, 4, 1}, 17 * 3600 + 59 * 60 + 30, 180}, segments);

    const std::vector<HistoryRow> rows = history.Rows({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bandSeconds[0], 120u);
    EXPECT_EQ(rows[0].bandSeconds[1], 60u);
    EXPECT_EQ(rows[0].price, 390u);
    EXPECT_EQ(HistoryCsv(rows), "\xEF\xBB\xBF"
                                "Datum;Začátek;Konec;Trvání;Špička;Mimo špičku;Noc;Cena (Kč)\r\n"
                                "4.3.2002;17:59:30;18:02:30;0:03:00;0:02:00;0:01:00;0:00:00;3,90\r\n");

    // Only the off-peak piece passes the band filter.
    const std::vector<HistoryRow> offPeak = history.Rows(Filters(0, 0, 0, 2));
    ASSERT_EQ(offPeak.size(), 1u);
    EXPECT_EQ(offPeak[0].seconds, 60u);
    EXPECT_EQ(offPeak[0].price, 110u);
    EXPECT_TRUE(history.Rows(Filters(0, 0, 0, 3)).empty());
}

TEST(ConnectionHistory, ChartsCoverTheDaysOfThePeriodAndEveryMonth)
{
    const VariedLog log;
    const ConnectionHistory history = log.History();
    // December 2025 from the 15th: 17 days of December and 14 of January, connections or not.
    const AnalysisFilters period = Filters(24, 12, 0, 0, 15, 15);
    const std::vector<ChartBar> days = history.DailyChart(period);
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days.front().label, "15");
    EXPECT_EQ(days.back().label, "14");
    std::uint64_t price = 0;
    for (const ChartBar& bar : days) {
        price += bar.price;
    }
    EXPECT_EQ(price, history.Totals(period).price);

    const std::vector<ChartBar> months = history.MonthlyChart(Filters(24, 12, 9, 0));
    ASSERT_EQ(months.size(), 3u); // 11/2025 to 1/2026, the selection of year and month aside
    EXPECT_EQ(months.front().label, "11/25");
    EXPECT_EQ(months.back().label, "1/26");
    std::uint64_t weekend = 0;
    for (const ChartBar& bar : months) {
        weekend += bar.price;
    }
    EXPECT_EQ(weekend, history.Totals(Filters(0, 0, 9, 0)).price);
}
