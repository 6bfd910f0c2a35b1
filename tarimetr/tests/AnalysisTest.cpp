#include <tarimetr/Analysis.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

ConnectionSegment Seg(int year, int month, int day, int weekday, std::uint32_t seconds, std::uint32_t price,
                      TariffBand band = TariffBand::Peak, bool first = true)
{
    ConnectionSegment s;
    s.year = year;
    s.month = month;
    s.day = day;
    s.weekday = weekday;
    s.seconds = seconds;
    s.price = price;
    s.band = band;
    s.first = first;
    return s;
}

// One-minute segments on the days around the turn of the billing months; the price is the day's
// "id" so the sum tells which days counted.
std::vector<ConnectionSegment> AroundTheTurn(int year, int month, int nextYear, int nextMonth)
{
    std::vector<ConnectionSegment> list;
    for (int day : {14, 15, 31}) {
        list.push_back(Seg(year, month, day, 1, 60, static_cast<std::uint32_t>(day)));
    }
    for (int day : {1, 14, 15}) {
        list.push_back(Seg(nextYear, nextMonth, day, 1, 60, static_cast<std::uint32_t>(100 * day)));
    }
    return list;
}

TEST(Analyse, BillingPeriodFromTheFifteenth)
{
    AnalysisFilters f;
    f.uctStart = 15;
    f.uctStartNext = 15;

    f.yearSel = 2;  // 2003
    f.monthSel = 1; // Leden
    EXPECT_EQ(Analyse(AroundTheTurn(2003, 1, 2003, 2), f).price, 15u + 31u + 100u + 1400u);

    f.yearSel = 1;   // 2002
    f.monthSel = 12; // Prosinec reaches into January 2003
    EXPECT_EQ(Analyse(AroundTheTurn(2002, 12, 2003, 1), f).price, 15u + 31u + 100u + 1400u);
    // ... but not into January 2002.
    EXPECT_EQ(Analyse(AroundTheTurn(2002, 12, 2002, 1), f).price, 15u + 31u);
}

TEST(Analyse, WeekdayGroupsAndBands)
{
    // A Friday connection running past midnight: its later segment carries Saturday.
    const std::vector<ConnectionSegment> list = {
        Seg(2002, 3, 8, 5, 120, 1, TariffBand::OffPeak), Seg(2002, 3, 9, 6, 60, 10, TariffBand::OffPeak, false),
        Seg(2002, 3, 10, 7, 60, 100, TariffBand::OffPeak), Seg(2002, 3, 11, 1, 60, 1000, TariffBand::Peak)};
    AnalysisFilters f;
    f.filtrDenVTydnu = 9;
    EXPECT_EQ(Analyse(list, f).price, 110u);
    f.filtrDenVTydnu = 8;
    EXPECT_EQ(Analyse(list, f).price, 1001u);
    f.filtrDenVTydnu = 6;
    EXPECT_EQ(Analyse(list, f).price, 10u);
    f.filtrDenVTydnu = 0;
    f.filtrAnalyzaPasmo = static_cast<int>(TariffBand::Peak);
    EXPECT_EQ(Analyse(list, f).price, 1000u);
}

TEST(Analyse, TwoMinuteRuleRaisesOnlyTheStartOfTheSum)
{
    // Two connections of 30 seconds: 60 raised to 120, then +60.
    const std::vector<ConnectionSegment> list = {Seg(2002, 3, 4, 1, 30, 280), Seg(2002, 3, 5, 2, 30, 280)};
    const AnalysisTotals t = Analyse(list, AnalysisFilters{});
    EXPECT_EQ(t.seconds, 60u);
    EXPECT_EQ(t.charged, 180u);
    EXPECT_EQ(t.price, 560u);

    // A zero-second tail segment counts a whole minute.
    const std::vector<ConnectionSegment> tail = {Seg(2002, 3, 4, 1, 120, 280),
                                                 Seg(2002, 3, 4, 1, 0, 55, TariffBand::OffPeak, false)};
    EXPECT_EQ(Analyse(tail, AnalysisFilters{}).charged, 180u);

    // Summed as they come, oldest first: only the newest segment that counts may be raised.
    const ConnectionSegment shortMonday = Seg(2002, 3, 4, 1, 30, 280);
    const ConnectionSegment longTuesday = Seg(2002, 3, 5, 2, 300, 700);
    AnalysisFilters mondays;
    mondays.filtrDenVTydnu = 1;
    EXPECT_EQ(Analyse({shortMonday, longTuesday}, AnalysisFilters{}).charged, 360u);
    EXPECT_EQ(Analyse({longTuesday, shortMonday}, AnalysisFilters{}).charged, 420u);
    EXPECT_EQ(Analyse({shortMonday, longTuesday}, mondays).charged, 120u);
    EXPECT_EQ(Analyse({}, AnalysisFilters{}).charged, 0u);
}

TEST(SelectMonth, ThisAndLast)
{
    LocalDateTime jan;
    jan.year = 2003;
    jan.month = 1;
    EXPECT_EQ(SelectThisMonth(jan).yearSel, 2);
    EXPECT_EQ(SelectThisMonth(jan).monthSel, 1);
    EXPECT_EQ(SelectLastMonth(jan).yearSel, 1);
    EXPECT_EQ(SelectLastMonth(jan).monthSel, 12);
    LocalDateTime jun = jan;
    jun.month = 6;
    EXPECT_EQ(SelectLastMonth(jun).yearSel, 2);
    EXPECT_EQ(SelectLastMonth(jun).monthSel, 5);
}

} // namespace
} // namespace tarimetr
