// The priced log kept in memory: the same totals as the tally that reads the log, rows that add up to
// them, the CSV, and the chart's buckets.
#include "TestSupport.h"

#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/CsvExport.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

using namespace tarimetr;

namespace {

/// Connections of every length and programme around band edges, month ends and a New Year, read as
/// the program reads its log.
struct VariedLog
{
    // Starts with the header record so ParseLogStream accepts the bytes.
    std::string bytes = kLogHeaderRecord;

    VariedLog()
    {
        std::uint32_t seed = 7;
        // A linear congruential generator with a fixed seed, wrapping at 2^32, so every run builds
        // the same 400 records.
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        // Starts fall within 70 days of 20 November 2025, that is up to 29 January 2026, crossing
        // two month ends and a New Year.
        const std::int64_t base = test::PragueTime(2025, 11, 20, 0, 0, 0);
        for (int i = 0; i < 400; ++i) {
            ConnectionRecord r;
            r.connectionStart = base + static_cast<std::int64_t>(next() % (70 * 86400));
            // Every seventh record, for i of 0, 7, 14 and so on, 58 in all, lasts under a minute.
            // The rest last up to six hours, crossing band edges and midnights.
            r.lastTick = r.connectionStart + (i % 7 == 0 ? next() % 60 : next() % (6 * 3600));
            r.program = 1 + static_cast<int>(next() % 5);
            r.iProgram = static_cast<int>(next() % 6);
            bytes += BuildLogRecord(r);
        }
    }

    // Builds the in-memory history from whole connections with their segments. Tally below reads
    // the same bytes segment by segment, and is the reference the history must agree with.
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

    // Every read must load fully; the error text is not looked at.
    void Read(LogBook& book) const
    {
        std::istringstream in(bytes);
        const char* error = nullptr;
        EXPECT_EQ(ParseLogStream(in, book, &error), LogLoadResult::Loaded);
    }
};

// yearSel counts from 2001. start and next are the first days of the selected and following
// billing months, and 1 and 1 give plain calendar months.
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
    // Each of the 400 records becomes one connection.
    ASSERT_EQ(history.ConnectionCount(), 400u);
    AnalysisFilters range;
    // Dates are yyyymmdd: 24 December 2025 to 5 January 2026, across the New Year.
    range.fromDate = 20251224;
    range.toDate = 20260105;
    // Weekday 9 takes Saturdays and Sundays and 8 working days, as the Analyse tests show. Band
    // codes pick one tariff band. Filters(25, 2, 0, 3, 10, 3) is February 2026 billed from the
    // 10th to 2 March.
    for (const AnalysisFilters& f :
         {Filters(0, 0, 0, 0), Filters(24, 12, 0, 0, 15, 15), Filters(25, 1, 9, 0), Filters(0, 12, 8, 1),
          Filters(25, 2, 0, 3, 10, 3), Filters(24, 11, 6, 2), Filters(26, 1, 0, 0), range}) {
        SCOPED_TRACE(testing::Message() << f.yearSel << "/" << f.monthSel << " weekday " << f.filtrDenVTydnu << " band "
                                        << f.filtrAnalyzaPasmo << " from " << f.fromDate);
        // The streamed tally is the expected value; the in-memory totals must match it in every
        // field.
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
            // Each row's seconds split exactly into its three band pieces.
            EXPECT_EQ(row.seconds, row.bandSeconds[0] + row.bandSeconds[1] + row.bandSeconds[2]);
        }
        // The rows add up to the tally's price and seconds. The charged time is compared only
        // through Totals.
        EXPECT_EQ(price, want.price);
        EXPECT_EQ(seconds, want.seconds);
    }
}

TEST(ConnectionHistory, StreamedExportWritesTheRowsOfTheHistoryAndTheTotalsOfTheReport)
{
    const VariedLog log;
    const ConnectionHistory history = log.History();
    AnalysisFilters range;
    range.fromDate = 20251231;
    range.toDate = 20260101;
    for (const AnalysisFilters& f : {Filters(0, 0, 0, 0), Filters(24, 12, 0, 0, 15, 15), Filters(0, 0, 9, 3), range}) {
        SCOPED_TRACE(testing::Message() << f.yearSel << "/" << f.monthSel << " from " << f.fromDate);
        test::MemoryExportFile file;
        ASSERT_TRUE(file.Open("/out/x.csv"));
        // The export writes while the log is read. It is hooked to the book, fed by Read, then
        // ended with Finish before the file is committed.
        CsvExport csv(f, file);
        LogBook book;
        csv.Attach(book);
        log.Read(book);
        ASSERT_TRUE(csv.Finish());
        ASSERT_TRUE(file.Commit());
        const std::vector<HistoryRow> rows = history.Rows(f);
        // The streamed file must equal, byte for byte, the CSV built from the in-memory rows under
        // the same filter.
        EXPECT_EQ(file.files["/out/x.csv"], HistoryCsv(rows));
        EXPECT_EQ(csv.Connections(), HistoryConnectionCount(rows));
        const AnalysisTotals want = log.Tally(f);
        EXPECT_EQ(csv.Totals().price, want.price);
        EXPECT_EQ(csv.Totals().seconds, want.seconds);
        EXPECT_EQ(csv.Totals().charged, want.charged);
    }
    // A write that fails is told at the end.
    test::MemoryExportFile broken;
    // Every write to this file fails, and the failure surfaces only when Finish returns false.
    broken.fail = true;
    CsvExport csv({}, broken);
    LogBook book;
    csv.Attach(book);
    log.Read(book);
    EXPECT_FALSE(csv.Finish());
}

TEST(ConnectionHistory, RowCarriesItsBandPiecesAndTheCsvIsForCzechSpreadsheets)
{
    // Monday 4 March 2002 from 17:59:30 for 0:03:00: 120 s peak (2,80), 60 s off-peak (1,10).
    ConnectionHistory history;
    std::vector<ConnectionSegment> segments;
    // Start second 64770 is 17:59:30. The 180 seconds are priced with program 2 and iProgram 0,
    // giving 280 haléř peak plus 110 off-peak, 390 in all.
    PriceLoggedConnection({2002, 3, 4, 1}, 17 * 3600 + 59 * 60 + 30, 180, 2, 0, segments);
    history.Add({{2002, 3, 4, 1}, 17 * 3600 + 59 * 60 + 30, 180}, segments);

    const std::vector<HistoryRow> rows = history.Rows({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bandSeconds[0], 120u);
    EXPECT_EQ(rows[0].bandSeconds[1], 60u);
    EXPECT_EQ(rows[0].price, 390u);
    // Semicolon-separated fields, decimal commas and CRLF line ends; the band columns and the
    // duration are h:mm:ss.
    EXPECT_EQ(HistoryCsv(rows), "\xEF\xBB\xBF"
                                "Datum;Započteno;Začátek;Konec;Trvání;Špička;Mimo špičku;Noc;Cena (Kč)\r\n"
                                "4.3.2002;4.3.2002;17:59:30;18:02:30;0:03:00;0:02:00;0:01:00;0:00:00;3,90\r\n");

    // Only the off-peak piece passes the band filter.
    const std::vector<HistoryRow> offPeak = history.Rows(Filters(0, 0, 0, 2));
    ASSERT_EQ(offPeak.size(), 1u);
    EXPECT_EQ(offPeak[0].seconds, 60u);
    EXPECT_EQ(offPeak[0].price, 110u);
    // Band 3 has no piece in this connection, so no row passes.
    EXPECT_TRUE(history.Rows(Filters(0, 0, 0, 3)).empty());
}

TEST(ConnectionHistory, AConnectionPastMidnightGivesARowPerCountedDay)
{
    // Sunday 31 March 2002 23:50 for 0:30:00: eleven minutes are priced on the 31st (the pricing's own
    // midnight minute), nineteen on Monday 1 April.
    ConnectionHistory history;
    std::vector<ConnectionSegment> segments;
    const CalendarDate sunday{2002, 3, 31, 7};
    // Start second 85800 is 23:50, and the 1800 seconds run into Monday: 660 seconds are counted
    // on the 31st and 1140 on 1 April.
    PriceLoggedConnection(sunday, 23 * 3600 + 50 * 60, 1800, 2, 0, segments);
    history.Add({sunday, 23 * 3600 + 50 * 60, 1800}, segments);

    const std::vector<HistoryRow> both = history.Rows({});
    ASSERT_EQ(both.size(), 2u);
    // Two rows, but one connection.
    EXPECT_EQ(HistoryConnectionCount(both), 1u);
    const std::string csv = HistoryCsv(both);
    EXPECT_NE(csv.find("\r\n31.3.2002;31.3.2002;23:50:00;0:20:00;0:11:00;"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n31.3.2002;1.4.2002;23:50:00;0:20:00;0:19:00;"), std::string::npos) << csv;

    // A range that ends with March, and March's billing period, count the first row only.
    AnalysisFilters march;
    march.toDate = 20020331;
    // Both the date range ending 31 March and March 2002 billed from the 1st keep only the row
    // counted on the 31st.
    for (const AnalysisFilters& f : {march, Filters(1, 3, 0, 0)}) {
        const std::vector<HistoryRow> rows = history.Rows(f);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(HistoryCountedDate(rows[0]), "31.3.2002");
        EXPECT_EQ(rows[0].seconds, 660u);
        EXPECT_EQ(rows[0].price, history.Totals(f).price);
    }
}

TEST(ConnectionHistory, SortsByEveryColumnKeepingTheLogOrderOfEqualRows)
{
    const VariedLog log;
    const std::vector<HistoryRow> natural = log.History().Rows({});
    std::map<std::tuple<int, int, int, std::uint32_t, int, int>, std::size_t> logOrder;
    // Identifies a row by date, counted date, start second and counted year. The emplace check
    // below proves no two rows share an identity.
    const auto id = [](const HistoryRow& r) {
        return std::make_tuple(int{r.year}, r.month * 100 + r.day, r.countedMonth * 100 + r.countedDay, r.startSecond,
                               int{r.countedYear}, 0);
    };
    for (std::size_t i = 0; i < natural.size(); ++i) {
        ASSERT_TRUE(logOrder.emplace(id(natural[i]), i).second);
    }
    // The value each column sorts by, in the order of HistoryColumns. Column 0 is the date times
    // 100000 plus the start second, which always stays under 86400. For example, 4 March 2002 at
    // 17:59:30 gives 20020304 × 100000 + 64770. Column 3 is the end time of day, wrapped at
    // midnight.
    const auto value = [](const HistoryRow& r, int column) -> std::uint64_t {
        const std::uint64_t date = static_cast<std::uint64_t>(r.year) * 10000 + r.month * 100u + r.day;
        const std::uint64_t counted =
            static_cast<std::uint64_t>(r.countedYear) * 10000 + r.countedMonth * 100u + r.countedDay;
        const std::uint64_t values[] = {date * 100000 + r.startSecond,
                                        counted * 100000 + r.startSecond,
                                        r.startSecond,
                                        (r.startSecond + r.duration) % 86400,
                                        r.seconds,
                                        r.bandSeconds[0],
                                        r.bandSeconds[1],
                                        r.bandSeconds[2],
                                        r.price};
        return values[column];
    };
    for (int column = 0; column < static_cast<int>(HistoryColumns().size()); ++column) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << column << (descending ? " descending" : ""));
            std::vector<HistoryRow> rows = natural;
            SortHistoryRows(rows, column, descending);
            ASSERT_EQ(rows.size(), natural.size());
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const std::uint64_t a = value(rows[i - 1], column);
                const std::uint64_t b = value(rows[i], column);
                ASSERT_TRUE(descending ? a >= b : a <= b) << i;
                // The sort is stable in both directions: equal keys keep the log order even when
                // descending.
                if (a == b) { // equal rows in the log's order
                    ASSERT_LT(logOrder[id(rows[i - 1])], logOrder[id(rows[i])]) << i;
                }
            }
        }
    }
}

TEST(ConnectionHistory, ChartsCoverTheDaysOfThePeriodAndEveryMonth)
{
    const VariedLog log;
    const ConnectionHistory history = log.History();
    // December 2025 from the 15th: 17 days of December and 14 of January, connections or not.
    const AnalysisFilters period = Filters(24, 12, 0, 0, 15, 15);
    const Chart days = history.DailyChart(period);
    EXPECT_EQ(days.kind, ChartKind::Days);
    // 17 days of December plus 14 of January give 31 bars, days without connections included.
    ASSERT_EQ(days.bars.size(), 31u);
    EXPECT_EQ(days.bars.front().label, "15.12.");
    EXPECT_EQ(days.bars.back().label, "14.1.");
    std::uint64_t price = 0;
    for (const ChartBar& bar : days.bars) {
        price += bar.price;
    }
    // The bars share out exactly the period's total price.
    EXPECT_EQ(price, history.Totals(period).price);

    // Weekday 9 still applies, while the year and month selection is ignored. The log's
    // connections fall from November 2025 to January 2026.
    const std::vector<ChartBar> months = history.MonthlyChart(Filters(24, 12, 9, 0)).bars;
    ASSERT_EQ(months.size(), 3u); // 11/2025 to 1/2026, the selection of year and month aside
    EXPECT_EQ(months.front().label, "11/25");
    EXPECT_EQ(months.back().label, "1/26");
    std::uint64_t weekend = 0;
    for (const ChartBar& bar : months) {
        weekend += bar.price;
    }
    EXPECT_EQ(weekend, history.Totals(Filters(0, 0, 9, 0)).price);
}

TEST(ConnectionHistory, ADayChartOfMoreDaysThanCanBeToldApartTakesMonths)
{
    // A minute at noon on 2 December 2024, 30 November 2025, 1 December 2025 and 31 January 2026.
    ConnectionHistory history;
    // Weekdays run from 1 for Monday to 7 for Sunday.
    for (const CalendarDate& date : {CalendarDate{2024, 12, 2, 1}, CalendarDate{2025, 11, 30, 7},
                                     CalendarDate{2025, 12, 1, 1}, CalendarDate{2026, 1, 31, 6}}) {
        std::vector<ConnectionSegment> segments;
        PriceLoggedConnection(date, 12 * 3600, 60, 2, 0, segments);
        history.Add({date, 12 * 3600, 60}, segments);
    }
    AnalysisFilters sixtyTwo;
    sixtyTwo.fromDate = 20251201;
    // 1 December to 31 January is 31 + 31 = 62 days, shown as days. Starting a day earlier makes
    // 63, which switches the chart to months.
    sixtyTwo.toDate = 20260131;
    AnalysisFilters sixtyThree = sixtyTwo;
    sixtyThree.fromDate = 20251130;
    const struct
    {
        const char* name;
        AnalysisFilters filters;
        ChartKind kind;
        std::vector<std::string> labels;
    } cases[] = {
        {"62 days, a bar each", sixtyTwo, ChartKind::Days, {"1.12.", "31.1.", "62"}},
        {"63 days: months without a gap", sixtyThree, ChartKind::Months, {"11/25", "12/25", "1/26"}},
        {"the whole log",
         Filters(0, 0, 0, 0),
         ChartKind::Months,
         {"12/24", "1/25", "2/25", "3/25", "4/25", "5/25", "6/25", "7/25", "8/25", "9/25", "10/25", "11/25", "12/25",
          "1/26"}},
        {"December of every year: only Decembers", Filters(0, 12, 0, 0), ChartKind::Months, {"12/24", "12/25"}},
        {"the longest billing period", Filters(24, 12, 0, 0, 1, 31), ChartKind::Days, {"1.12.", "30.1.", "61"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Chart chart = history.DailyChart(c.filters);
        EXPECT_EQ(chart.kind, c.kind);
        std::vector<std::string> labels;
        std::uint64_t price = 0;
        for (const ChartBar& bar : chart.bars) {
            labels.push_back(bar.label);
            price += bar.price;
        }
        EXPECT_EQ(price, history.Totals(c.filters).price);
        if (c.kind == ChartKind::Months) {
            EXPECT_EQ(labels, c.labels);
            continue;
        }
        // Every day its own bar and label, the months told apart: first, last and how many.
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), c.labels[0]);
        EXPECT_EQ(labels.back(), c.labels[1]);
        EXPECT_EQ(std::to_string(labels.size()), c.labels[2]);
        // No two day labels are equal, so days of different months are told apart.
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    }
}

TEST(ConnectionHistory, MoreMonthsThanCanBeToldApartGiveYears)
{
    // A minute on 1 January 2010 and on 1 March 2016: 75 months, 7 years.
    ConnectionHistory history;
    for (const CalendarDate& date : {CalendarDate{2010, 1, 1, 5}, CalendarDate{2016, 3, 1, 2}}) {
        std::vector<ConnectionSegment> segments;
        PriceLoggedConnection(date, 12 * 3600, 60, 2, 0, segments);
        history.Add({date, 12 * 3600, 60}, segments);
    }
    // January 2010 to March 2016 spans 75 months, so both the daily and the monthly chart fall
    // back to seven yearly bars.
    for (const Chart& chart : {history.DailyChart({}), history.MonthlyChart({})}) {
        EXPECT_EQ(chart.kind, ChartKind::Years);
        std::vector<std::string> labels;
        std::uint64_t price = 0;
        for (const ChartBar& bar : chart.bars) {
            labels.push_back(bar.label);
            price += bar.price;
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"2010", "2011", "2012", "2013", "2014", "2015", "2016"}));
        EXPECT_EQ(price, history.Totals({}).price);
    }
}

TEST(ConnectionHistory, ValueAxesStepInOnesTwosAndFivesWithTheDecimalsTheyNeed)
{
    const struct
    {
        double max;
        double top;
        int ticks;
        int decimals;
    } cases[] = {
        {0, 1, 6, 1},          // nothing yet: 0 to 1 by 0.2
        {0.03, 0.03, 4, 2},    // three haléř
        {0.35, 0.4, 5, 1},     // by 0.1, not 0 0 0 0 1
        {1.5, 1.5, 4, 1},      // by 0.5
        {14.8, 15, 4, 0},      // by 5
        {9999.99, 10000, 6, 0} // by 2000
    };
    // Each axis must reach at least the maximum and split evenly: step × (ticks − 1) = top. For
    // example, 14.8 gives a top of 15 with 4 ticks, a step of 5 (0, 5, 10, 15), and 9999.99 gives
    // 10000 by 2000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        const AxisScale axis = NiceAxis(c.max);
        EXPECT_DOUBLE_EQ(axis.top, c.top);
        EXPECT_EQ(axis.ticks, c.ticks);
        EXPECT_EQ(axis.decimals, c.decimals);
        EXPECT_GE(axis.top, c.max);
        EXPECT_DOUBLE_EQ(axis.step * (axis.ticks - 1), axis.top);
    }
}
