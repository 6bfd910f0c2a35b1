/*
 * Checks how a logged connection is cut into tariff-band segments and priced, and the helpers that
 * pricing rests on: the overhang past a band boundary, unit counting against a shared budget of
 * early units, the unit-price table, the live band, captions, the holiday calendar with Easter,
 * and the year list. Most pricing cases go through one parameterised test that compares every
 * segment field by field. The remaining tests call the helpers directly with hand-worked numbers.
 * Dates carry a weekday numbered 1 for Monday to 7 for Sunday, as the constants and the NextDay
 * cases show.
 */
#include <tarimetr/HolidayCalendar.h>
#include <tarimetr/Pricing.h>
#include <tarimetr/YearList.h>

#include <chrono>
#include <gtest/gtest.h>

namespace tarimetr {
namespace {

using Band = TariffBand;

// One expected segment: the day it falls on, its band, the seconds of the connection it covers,
// and its price in hundredths (280 is what LivePriceText shows as 2,80).
struct Expected
{
    int month;
    int day;
    Band band;
    std::uint32_t seconds;
    std::uint32_t price;
};

// A connection to price: a start in seconds after midnight of date, a duration in seconds, the two
// programme numbers as PriceLoggedConnection takes them, and the segments it must give, in order.
struct PriceCase
{
    const char* name;
    CalendarDate date;
    int start;
    std::uint32_t duration;
    int program;
    int iProgram;
    std::vector<Expected> segments;
};

// Seconds after midnight, e.g. At(17, 59, 30) = 61200 + 3540 + 30 = 64770.
constexpr int At(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// Lets gtest print a case by its name instead of the raw bytes of the struct.
void PrintTo(const PriceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PriceLoggedConnectionTest : public ::testing::TestWithParam<PriceCase>
{};

// Besides the per-case fields, every segment must carry the connection's two programmes, and only
// the first may be marked first, because the first-segment rules (at least two units, a longer
// overhang) apply to it alone.
TEST_P(PriceLoggedConnectionTest, CutsIntoBandSegments)
{
    const PriceCase& c = GetParam();
    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(c.date, c.start, c.duration, c.program, c.iProgram, segments);
    // ASSERT stops the test on a count mismatch, so the indexing below stays in range.
    ASSERT_EQ(segments.size(), c.segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].month, c.segments[i].month);
        EXPECT_EQ(segments[i].day, c.segments[i].day);
        EXPECT_EQ(segments[i].band, c.segments[i].band);
        EXPECT_EQ(segments[i].seconds, c.segments[i].seconds);
        EXPECT_EQ(segments[i].price, c.segments[i].price);
        EXPECT_EQ(segments[i].first, i == 0);
        EXPECT_EQ(segments[i].program, c.program);
        EXPECT_EQ(segments[i].iProgram, c.iProgram);
    }
}

// 4 March 2002 is a Monday; 2 March 2002 a Saturday; 28 October 2002 a Monday and a holiday.
const CalendarDate kMonday{2002, 3, 4, 1};
const CalendarDate kSaturday{2002, 3, 2, 6};
const CalendarDate kHolidayMonday{2002, 10, 28, 1};

// Worked cases for programme 2: at 17:59:30 there are 30 s left before 18:00, and a first segment
// runs 90 s past that, so it covers 120 s at peak for two units of 140 (280). The last 60 s are
// off-peak at two early units of 55. With 100 s the connection ends inside that span, so there is
// one segment. Over midnight, the Sunday segment covers 120 s and Monday's remaining 120 s, still
// before six, cost three units of 55. Programme 9 still gives a segment, priced 0. The morning
// case expects a zero-second peak segment that still costs 200.
INSTANTIATE_TEST_SUITE_P(
    PricingExamples, PriceLoggedConnectionTest,
    ::testing::Values(
        PriceCase{"ThirtySecondsPeak", kMonday, At(9, 0, 0), 30, 2, 0, {{3, 4, Band::Peak, 30, 280}}},
        PriceCase{"TwelveMinutesIsThirteenUnits", kMonday, At(9, 0, 0), 720, 2, 0, {{3, 4, Band::Peak, 720, 1640}}},
        PriceCase{"OverTheSixPmBoundary",
                  kMonday,
                  At(17, 59, 30),
                  180,
                  2,
                  0,
                  {{3, 4, Band::Peak, 120, 280}, {3, 4, Band::OffPeak, 60, 110}}},
        PriceCase{"EndsInsideTheStraddlingMinute", kMonday, At(17, 59, 30), 100, 2, 0, {{3, 4, Band::Peak, 100, 280}}},
        PriceCase{"NonstopExactMinutesBeforeNight",
                  kMonday,
                  At(21, 50, 0),
                  1800,
                  2,
                  1,
                  // 11 units off-peak (10 early, 1 later), then 20 units of night at the later rate.
                  {{3, 4, Band::OffPeak, 660, 10 * 53 + 20}, {3, 4, Band::Night, 1140, 20 * 15}}},
        PriceCase{"SaturdayIsOffPeakAllDay", kSaturday, At(10, 0, 0), 60, 2, 0, {{3, 2, Band::OffPeak, 60, 110}}},
        PriceCase{"HolidayIsOffPeakAllDay", kHolidayMonday, At(10, 0, 0), 60, 2, 0, {{10, 28, Band::OffPeak, 60, 110}}},
        PriceCase{"WorkdayMorningTurnsPeakAtSix",
                  kMonday,
                  At(5, 59, 0),
                  120,
                  1,
                  0,
                  // first and gap 60: overhang 60, so the first segment ends at 06:01:00 after 120 s.
                  {{3, 4, Band::OffPeak, 120, 160}, {3, 4, Band::Peak, 0, 200}}},
        PriceCase{"UnknownProgrammeCostsNothing", kMonday, At(9, 0, 0), 600, 9, 0, {{3, 4, Band::Peak, 600, 0}}},
        PriceCase{"OverMidnightToNextWeekday",
                  CalendarDate{2002, 3, 10, 7},
                  At(23, 59, 0),
                  240,
                  2,
                  0,
                  {{3, 10, Band::OffPeak, 120, 110}, {3, 11, Band::OffPeak, 120, 3 * 55}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second segment moves to day 1 of month 1 of the next year, weekday 3. The 300 seconds stay
// split between the two segments, and the YearList passed by pointer gains 2003.
TEST(PriceLoggedConnection, NewYearCrossingContinuesNextYearAndGrowsTheYearList)
{
    YearList years;
    years.ExtendYearList(2002);
    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(CalendarDate{2002, 12, 31, 2}, At(23, 59, 0), 300, 2, 0, segments, &years);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].year, 2003);
    EXPECT_EQ(segments[1].month, 1);
    EXPECT_EQ(segments[1].day, 1);
    EXPECT_EQ(segments[1].weekday, 3);
    EXPECT_EQ(segments[0].seconds + segments[1].seconds, 300u);
    EXPECT_EQ(years.yearCount(), 2);
    EXPECT_EQ(years.Entries().back(), "2003");
}

TEST(PriceLoggedConnection, FirstTenUnitsAreSharedAcrossSegments)
{
    std::vector<ConnectionSegment> segments;
    // 8 started minutes of peak from 17:53:00 (first segment runs to 18:01), then 9 off-peak minutes.
    PriceLoggedConnection(kMonday, At(17, 53, 0), 16 * 60, 2, 0, segments);
    ASSERT_EQ(segments.size(), 2u);
    // 480 s is the seven minutes up to 18:00 plus a 60-second overhang.
    EXPECT_EQ(segments[0].seconds, 480u);
    EXPECT_EQ(segments[0].price, 8 * 140u);
    // n = 480 / 60 + 1 = 9 units: 2 still early, 7 later.
    EXPECT_EQ(segments[1].price, 2 * 55u + 7 * 25u);
}

// Overhang is how far a segment runs past the boundary, given its gap to it. A non-first segment
// finishes its started minute: a gap of 1 gives 59, a gap of 59 gives 1, and whole minutes give
// 60. A first segment with a gap under a minute runs to 120 s in all: 30 gives 90, 59 gives 61.
TEST(Overhang, StraddlingMinuteLiesBehindTheBoundary)
{
    EXPECT_EQ(Overhang(false, 120), 60); // a non-first segment at 17:58:00 runs to 18:01:00
    EXPECT_EQ(Overhang(false, 1), 59);
    EXPECT_EQ(Overhang(false, 59), 1);
    EXPECT_EQ(Overhang(true, 30), 90);
    EXPECT_EQ(Overhang(true, 59), 61);
    EXPECT_EQ(Overhang(true, 60), 60);
}

// Units are started minutes, seconds/60 + 1 for a non-first segment (59 gives 1, 60 gives 2, 300
// gives 6). A first segment takes at least 2. The budget holds the early-rate units still left and
// each call takes from it. Once it is spent the later rate applies, 80 at peak here.
TEST(SegmentPrice, StartedMinutesAndBudget)
{
    std::uint32_t budget = 10;
    EXPECT_EQ(SegmentPrice(Band::Peak, true, 0, 2, 0, budget), 280u); // a first segment is at least 2 units
    EXPECT_EQ(budget, 8u);
    EXPECT_EQ(SegmentPrice(Band::Peak, false, 59, 2, 0, budget), 140u);
    EXPECT_EQ(SegmentPrice(Band::Peak, false, 60, 2, 0, budget), 280u);
    EXPECT_EQ(budget, 5u);
    EXPECT_EQ(SegmentPrice(Band::Peak, false, 300, 2, 0, budget), 5 * 140u + 80u); // 6 units, 5 still early
    EXPECT_EQ(budget, 0u);
    // Reset, so that the night case does not depend on the spent budget.
    budget = 10;
    EXPECT_EQ(SegmentPrice(Band::Night, false, 30, 2, 0, budget), 0u); // basic rows have no night
}

// Arguments outside the table, and a night price for a row that has none, give a false value
// instead of a price.
TEST(UnitPrice, RateTableRows)
{
    EXPECT_EQ(UnitPrice(0, 1, Band::Peak, true), 200u);
    EXPECT_EQ(UnitPrice(4, 3, Band::OffPeak, false), 25u);
    EXPECT_EQ(UnitPrice(5, 5, Band::Peak, false), 75u);
    EXPECT_EQ(UnitPrice(1, 0, Band::Night, false), 15u);
    EXPECT_EQ(UnitPrice(2, 2, Band::Peak, false), 95u);
    EXPECT_EQ(UnitPrice(3, 2, Band::Night, true), 55u);
    EXPECT_FALSE(UnitPrice(0, 0, Band::Peak, true));
    EXPECT_FALSE(UnitPrice(0, 6, Band::Peak, true));
    EXPECT_FALSE(UnitPrice(6, 2, Band::Peak, true));
    EXPECT_FALSE(UnitPrice(-1, 2, Band::Peak, true));
    EXPECT_FALSE(UnitPrice(0, 2, Band::Night, true));
}

TEST(LiveBand, Rules)
{
    // Sets only weekday and hour, the only fields these cases vary.
    const auto at = [](int weekday, int hour) {
        LocalDateTime lt;
        lt.weekday = weekday;
        lt.hour = hour;
        return lt;
    };
    // Workday hours 9 are peak, but hours 5 and 18 are not. Saturday and the holiday flag give
    // off-peak. Night comes only with some Internet programmes: 1 at 22, and 3 at 4 even on a
    // holiday Sunday, but not 2 at 5 or 4 at 23.
    EXPECT_EQ(LiveBand(at(1, 9), 0, false), Band::Peak);
    EXPECT_EQ(LiveBand(at(1, 5), 0, false), Band::OffPeak);
    EXPECT_EQ(LiveBand(at(1, 18), 0, false), Band::OffPeak);
    EXPECT_EQ(LiveBand(at(6, 9), 0, false), Band::OffPeak);
    EXPECT_EQ(LiveBand(at(1, 9), 0, true), Band::OffPeak);
    EXPECT_EQ(LiveBand(at(1, 22), 1, false), Band::Night);
    EXPECT_EQ(LiveBand(at(7, 4), 3, true), Band::Night);
    EXPECT_EQ(LiveBand(at(1, 5), 2, false), Band::OffPeak);
    EXPECT_EQ(LiveBand(at(1, 23), 4, false), Band::OffPeak); // SURF has no night band
}

TEST(TariffCaption, Texts)
{
    // With Internet programme 0 the caption is the "Tarif: " prefix and the programme name, with
    // an unknown-programme text for 0. With an Internet programme the two names are joined by " /
    // " and there is no prefix.
    EXPECT_EQ(TariffCaption(2, 0), "Tarif: Standard");
    EXPECT_EQ(TariffCaption(0, 0), "Tarif: Neznámý program");
    EXPECT_EQ(TariffCaption(2, 1), "Standard / NONSTOP");
    EXPECT_EQ(TariffCaption(4, 5), "Maxi plus / OFFICE GL");
}

// An independent Gregorian computus (epact form) to check Easter against.
MonthDay ReferenceEasterSunday(int year)
{
    // Worked for 2002: golden 8, century 21, solar 3, lunar 1, epact (88 + 20 + 1 - 3) % 30 = 16,
    // full moon 44 - 16 = 28. The step to Sunday then gives 35 - (2489 + 28) % 7 = 31, within
    // March, which IsHoliday(2002, 3, 31) also expects.
    const int golden = year % 19 + 1;
    const int century = year / 100 + 1;
    const int solar = 3 * century / 4 - 12;
    const int lunar = (8 * century + 5) / 25 - 5;
    const int sunday = 5 * year / 4 - solar - 10;
    int epact = (11 * golden + 20 + lunar - solar) % 30;
    if (epact < 0) {
        epact += 30;
    }
    // The usual correction of epact 24, and of 25 only when the golden number is above 11.
    if ((epact == 25 && golden > 11) || epact == 24) {
        ++epact;
    }
    // Day of the full moon counted from 1 March. It is raised by 30 to no earlier than day 21.
    int fullMoon = 44 - epact;
    if (fullMoon < 21) {
        fullMoon += 30;
    }
    // Moves to the next Sunday strictly after the full moon: a remainder of 0 adds a whole week.
    fullMoon = fullMoon + 7 - (sunday + fullMoon) % 7;
    // Days past 31 roll into April, e.g. 33 becomes April 2.
    return fullMoon > 31 ? MonthDay{4, fullMoon - 31} : MonthDay{3, fullMoon};
}

TEST(EasterMonday, AgreesWithTheGregorianComputusFrom2002To2100)
{
    using namespace std::chrono;
    // For each year the computed Monday must be the day after the reference Sunday. The reference
    // day is taken through std::chrono so that a Sunday on March 31 rolls into April. The
    // reference must really be a Sunday, and IsHoliday must accept that Sunday too.
    for (int y = 2002; y <= 2100; ++y) {
        SCOPED_TRACE(y);
        const auto monday = EasterMonday(y);
        ASSERT_TRUE(monday);
        const MonthDay ref = ReferenceEasterSunday(y);
        const sys_days sunday = year{y} / month{static_cast<unsigned>(ref.month)} / day{static_cast<unsigned>(ref.day)};
        const year_month_day expected{sunday + days{1}};
        EXPECT_EQ(monday->month, static_cast<int>(static_cast<unsigned>(expected.month())));
        EXPECT_EQ(monday->day, static_cast<int>(static_cast<unsigned>(expected.day())));
        EXPECT_EQ(weekday{sunday}, Sunday);
        EXPECT_TRUE(IsHoliday(y, ref.month, ref.day));
    }
    // Before 2002 EasterMonday gives no date, so IsHoliday knows no Easter there.
    EXPECT_FALSE(EasterMonday(2001));
}

TEST(IsHoliday, Calendar)
{
    EXPECT_TRUE(IsHoliday(2002, 3, 31)); // Easter Sunday 2002
    EXPECT_TRUE(IsHoliday(2002, 4, 1));  // Easter Monday 2002
    EXPECT_FALSE(IsHoliday(2002, 4, 2));
    EXPECT_FALSE(IsHoliday(2001, 4, 16)); // no Easter before 2002
    for (const auto& [m, d] : std::vector<std::pair<int, int>>{
             {1, 1}, {5, 1}, {5, 8}, {7, 5}, {7, 6}, {9, 28}, {10, 28}, {11, 17}, {12, 24}, {12, 25}, {12, 26}}) {
        EXPECT_TRUE(IsHoliday(2005, m, d)) << m << "." << d;
    }
    EXPECT_FALSE(IsHoliday(2005, 12, 31));
}

TEST(HolidayCalendar, LeapYearsAndNextDay)
{
    // 2000 is a leap year by the 400-year rule, and 2100 is not. The NextDay cases cross month and
    // year ends and wrap the weekday from 7 to 1.
    EXPECT_TRUE(IsLeapYear(2004));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2003));
    EXPECT_FALSE(IsLeapYear(2100));

    struct Step
    {
        CalendarDate from;
        CalendarDate to;
    };
    for (const Step& s : std::vector<Step>{
             {{2003, 2, 28, 5}, {2003, 3, 1, 6}},
             {{2004, 2, 28, 6}, {2004, 2, 29, 7}},
             {{2004, 2, 29, 7}, {2004, 3, 1, 1}},
             {{2100, 2, 28, 7}, {2100, 3, 1, 1}},
             {{2002, 4, 30, 2}, {2002, 5, 1, 3}},
             {{2002, 5, 30, 4}, {2002, 5, 31, 5}},
             {{2002, 12, 31, 2}, {2003, 1, 1, 3}},
         }) {
        const CalendarDate n = NextDay(s.from);
        EXPECT_EQ(n.year, s.to.year);
        EXPECT_EQ(n.month, s.to.month);
        EXPECT_EQ(n.day, s.to.day);
        EXPECT_EQ(n.weekday, s.to.weekday);
    }
}

TEST(YearList, GrowsAndNeverShrinks)
{
    // The list opens with the all-years entry and 2002. Extending fills every year up to the one
    // given, so 2004 gives three years, and 2003 or 1999 then changes nothing. 2150 gives the 149
    // years from 2002 to 2150.
    YearList years;
    EXPECT_EQ(years.Entries(), (std::vector<std::string>{"Všechny", "2002"}));
    years.ExtendYearList(2004);
    years.ExtendYearList(2003);
    years.ExtendYearList(1999);
    EXPECT_EQ(years.yearCount(), 3);
    years.ExtendYearList(2150); // past the 100 entries of old: the list simply grows
    EXPECT_EQ(years.yearCount(), 149);
    EXPECT_EQ(years.Entries().back(), "2150");
}

} // namespace
} // namespace tarimetr
