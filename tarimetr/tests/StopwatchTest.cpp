/*
 * Tests the live charging of a connection. A Stopwatch is built from the settings, the clock and a
 * program start, then run through StartConnection(alert period in minutes, delka), one Tick per
 * clock second, and StopConnection(delka), which returns a ConnectionRecord only when the
 * connection is to be logged. The fixture's Make prepares it the way the main window does, and Run
 * drives a whole connection. The tests cover prices and read-outs, catching up after a clock jump,
 * agreement with PriceLoggedConnection's re-pricing of the record, the short-connection rule,
 * alerts, version-check timing, the holiday flag, and the free helpers for plural labels, the
 * clock limit and the check interval.
 */
#include "TestSupport.h"
#include <tarimetr/StartUp.h>
#include <tarimetr/Stopwatch.h>
#include <tarimetr/VersionCheck.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

using test::FakeClock;
using test::PragueTime;

class StopwatchTest : public ::testing::Test
{
protected:
    // Every test starts at 9:00 on Monday 4 March 2002, with default settings unless a test
    // changes them.
    StopwatchTest() : clock(PragueTime(2002, 3, 4, 9, 0, 0)) {}

    /// A stopwatch as the window sets it up at its start.
    Stopwatch Make()
    {
        Stopwatch sw(settings, clock, clock.now);
        // StartMainWindow is needed here because it sets the holiday flag and the alert state that
        // StartConnection and Tick rely on.
        StartMainWindow(sw, settings, clock);
        return sw;
    }

    /// A connection from `start`, ticked at every second, stopped after `seconds`.
    std::optional<ConnectionRecord> Run(Stopwatch& sw, std::int64_t start, std::int64_t seconds,
                                        std::uint32_t delka = 50)
    {
        clock.now = start;
        // zvukPerioda is stored in seconds, and integer division turns it into whole minutes.
        // delka is the short-connection limit, in seconds, used by StopConnection.
        sw.StartConnection(settings.zvukPerioda / 60, delka);
        // A tick at every second means no charge is ever caught up late, so the price follows the
        // elapsed time exactly.
        for (std::int64_t t = 1; t <= seconds; ++t) {
            clock.now = start + t;
            sw.Tick();
        }
        return sw.StopConnection(delka);
    }

    TarimetrSettings settings;
    FakeClock clock;
};

TEST_F(StopwatchTest, FirstChargeCoversTwoMinutes)
{
    const std::int64_t start = clock.now;
    for (const auto& [seconds, price] : std::vector<std::pair<int, std::uint32_t>>{
             {0, 280}, {30, 280}, {119, 280}, {120, 420}, {179, 420}, {180, 560}}) {
        Stopwatch sw = Make();
        Run(sw, start, seconds);
        EXPECT_EQ(sw.state.livePrice, price) << seconds;
    }
}

TEST_F(StopwatchTest, ReadOutsFollowTheCharges)
{
    Stopwatch sw = Make();
    const std::int64_t start = clock.now;
    sw.StartConnection(15, 50);
    EXPECT_EQ(sw.buttonText, "Stop");
    EXPECT_FALSE(sw.editsEnabled);
    // The countdown shows the time left to the next charge. At 120 s the next charge is due at 180
    // s, so it reads " 1:00". Prices show in haléř with a decimal comma.
    EXPECT_EQ(sw.countdownText, " 2:00");
    EXPECT_EQ(sw.elapsedText, "0:00:00");
    EXPECT_EQ(sw.priceText, "  2,80");

    clock.now = start + 1;
    sw.Tick();
    EXPECT_EQ(sw.countdownText, " 1:59");
    EXPECT_EQ(sw.elapsedText, "0:00:01");

    clock.now = start + 120;
    sw.Tick();
    EXPECT_EQ(sw.countdownText, " 1:00");
    EXPECT_EQ(sw.elapsedText, "0:02:00");
    EXPECT_EQ(sw.priceText, "  4,20");

    sw.StopConnection(50);
    EXPECT_EQ(sw.buttonText, "Start");
    EXPECT_TRUE(sw.editsEnabled);
    EXPECT_EQ(sw.priceText, "  4,20"); // kept while idle
    EXPECT_FALSE(sw.Tick().playAlert); // the tick chain ends by itself after Stop
}

TEST_F(StopwatchTest, EleventhUnitIsChargedAtTheLaterRate)
{
    Stopwatch sw = Make();
    // The start charge counts as units 1 and 2 (280). Units 3–10 at 120…540 s cost 140 each, and
    // unit 11 at 600 s costs 80, for a total of 1480.
    Run(sw, clock.now, 659); // unit 11 starts at 600 s, unit 12 at 660 s
    EXPECT_EQ(sw.state.unitsCharged, 11u);
    EXPECT_EQ(sw.state.livePrice, 10 * 140u + 80u);
}

// After a jump to 301 s, only one pending charge (120 s) is made per tick, giving 3 units. The
// nine ticks that follow catch up 180, 240 and 300 s and then stop, leaving the next charge at 360
// s.
TEST_F(StopwatchTest, ClockJumpIsCaughtUpOneUnitPerTick)
{
    Stopwatch sw = Make();
    const std::int64_t start = clock.now;
    sw.StartConnection(15, 50);
    clock.now = start + 301;
    sw.Tick();
    EXPECT_EQ(sw.state.unitsCharged, 3u);
    sw.Tick(); // same second: nothing
    EXPECT_EQ(sw.state.unitsCharged, 3u);
    for (int t = 302; t <= 310; ++t) {
        clock.now = start + t;
        sw.Tick();
    }
    EXPECT_EQ(sw.state.unitsCharged, 6u); // charges at 120, 180, 240, 300
    EXPECT_EQ(sw.state.nextChargeTime, start + 360);
}

// Start time (Prague), duration in seconds, and the values for cenovyProgram and
// internetovyCenovyProgram.
struct LiveCase
{
    const char* name;
    int year, month, day, hour, minute, second;
    int seconds;
    std::uint32_t program;
    std::uint32_t iProgram;
};

// Lets gtest print a parameter by its case name.
void PrintTo(const LiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveEqualsLog : public StopwatchTest, public ::testing::WithParamInterface<LiveCase>
{};

// The live stopwatch and the re-pricing of the log record must charge the same haléř.
TEST_P(LiveEqualsLog, ForTheSameConnection)
{
    const LiveCase& c = GetParam();
    settings.cenovyProgram = c.program;
    settings.internetovyCenovyProgram = c.iProgram;
    settings.protokolovat = 1;
    // With kratka off, even the 30-s case produces a record, which this test needs.
    settings.kratka = 0;
    const std::int64_t start = PragueTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    clock.now = start;
    Stopwatch sw = Make();
    const auto record = Run(sw, start, c.seconds);
    ASSERT_TRUE(record);

    // The record's start and its duration (lastTick − connectionStart) are re-priced, and the
    // segment prices are summed.
    const LocalDateTime lt = LocalTimeOf(record->connectionStart);
    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(CalendarDate{lt.year, lt.month, lt.day, lt.weekday}, SecondOfDay(lt),
                          static_cast<std::uint32_t>(record->lastTick - record->connectionStart),
                          static_cast<int>(c.program), static_cast<int>(c.iProgram), segments);
    std::uint32_t logPrice = 0;
    for (const auto& s : segments) {
        logPrice += s.price;
    }
    EXPECT_EQ(record->livePrice, logPrice);
    // Guards against both sides agreeing only because both are zero.
    EXPECT_GT(logPrice, 0u);
}

// The cases cross band changes at 6 and 18 h, run out of the night, cross midnight from Sunday
// into Monday, and cross into a holiday. The name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(LiveCharging, LiveEqualsLog,
                         ::testing::Values(LiveCase{"ThirtySeconds", 2002, 3, 4, 9, 0, 0, 30, 2, 0},
                                           LiveCase{"TwelveMinutes", 2002, 3, 4, 9, 0, 0, 720, 2, 0},
                                           LiveCase{"OverSixPm", 2002, 3, 4, 17, 59, 30, 180, 2, 0},
                                           LiveCase{"BudgetAcrossBands", 2002, 3, 4, 17, 53, 30, 960, 2, 0},
                                           LiveCase{"IntoThePeak", 2002, 3, 4, 5, 59, 0, 120, 1, 0},
                                           LiveCase{"TwoHoursOverSixPm", 2002, 3, 4, 17, 0, 10, 7200, 4, 0},
                                           LiveCase{"OutOfTheNight", 2002, 3, 4, 4, 58, 30, 600, 2, 1},
                                           LiveCase{"SundayIntoMonday", 2002, 3, 10, 23, 59, 0, 240, 2, 0},
                                           LiveCase{"IntoTheHolidayAtNewYear", 2002, 12, 31, 23, 58, 20, 400, 2, 2},
                                           LiveCase{"EasterMonday", 2002, 4, 1, 10, 0, 0, 300, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopwatchTest, UnitStartingExactlyOnABoundaryDiffersByDesign)
{
    // Live charging prices a unit by the band at its first second; the log's overhang keeps a unit that
    // starts exactly on the boundary in the old band. NONSTOP from 21:50:00: the unit of 22:00:00 is
    // night (15) live but off-peak (20) in the log.
    settings.internetovyCenovyProgram = 1;
    settings.protokolovat = 1;
    const std::int64_t start = PragueTime(2002, 3, 4, 21, 50, 0);
    clock.now = start;
    Stopwatch sw = Make();
    const auto record = Run(sw, start, 1800);
    ASSERT_TRUE(record);
    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(CalendarDate{2002, 3, 4, 1}, 21 * 3600 + 50 * 60, 1800, 2, 1, segments);
    // The log splits the connection into two segments. Its total is higher by exactly 20 − 15 = 5
    // for the unit that starts at 22:00:00.
    EXPECT_EQ(segments[0].price + segments[1].price, record->livePrice + 5);
}

TEST_F(StopwatchTest, ShortConnectionRule)
{
    struct Case
    {
        std::uint32_t protokolovat, kratka, delka;
        int seconds;
        bool logged;
    };
    // With kratka on, a connection is logged only when it is longer than delka: 50 s is dropped
    // and 51 s kept. With kratka off, 5 s is kept. With protokolovat off, nothing is logged.
    for (const Case& c : std::vector<Case>{{1, 1, 50, 50, false},
                                           {1, 1, 50, 51, true},
                                           {1, 0, 50, 5, true},
                                           {0, 0, 50, 100, false},
                                           {1, 1, 60, 55, false}}) {
        settings.protokolovat = c.protokolovat;
        settings.kratka = c.kratka;
        Stopwatch sw = Make();
        const auto record = Run(sw, PragueTime(2002, 3, 4, 9, 0, 0), c.seconds, c.delka);
        EXPECT_EQ(record.has_value(), c.logged) << c.seconds << " s, delka " << c.delka;
        if (record) {
            // The recorded duration matches the seconds ticked, and the record's price matches the
            // live one.
            EXPECT_EQ(record->lastTick - record->connectionStart, c.seconds);
            EXPECT_EQ(record->livePrice, sw.state.livePrice);
        }
    }
}

TEST_F(StopwatchTest, AlertsOncePerPeriodAndPerTick)
{
    settings.zvukUpozorneni = 1;
    Stopwatch sw = Make();
    const std::int64_t start = clock.now;
    sw.StartConnection(1, 50);
    // StartConnection writes its period back into the settings in seconds: 1 minute becomes 60.
    EXPECT_EQ(settings.zvukPerioda, 60u);
    int alerts = 0;
    for (int t = 1; t <= 125; ++t) {
        clock.now = start + t;
        alerts += sw.Tick().playAlert ? 1 : 0;
    }
    // In 125 seconds, alerts fall due at 60 and 120 s.
    EXPECT_EQ(alerts, 2);
    clock.now = start + 400; // a stall: the missed alerts come one per tick
    // Alerts due at 180, 240 … 360 s were missed. This one tick plays only one of them.
    EXPECT_TRUE(sw.Tick().playAlert);
    EXPECT_EQ(sw.state.alertsPlayed, 3u);

    sw.StopConnection(50);
    sw.StartConnection(0, 50); // period 0 switches the alert off
    // Starting with period 0 also clears zvukUpozorneni in the settings.
    EXPECT_EQ(settings.zvukUpozorneni, 0u);
    clock.now += 1000;
    EXPECT_FALSE(sw.Tick().playAlert);
}

// Alerts switched on at 600 s with a 5-minute period skip the 300 s and 600 s moments, so the only
// alert up to 900 s is the one at 900 s.
TEST_F(StopwatchTest, AlertSwitchedOnMidConnectionSkipsPastPeriods)
{
    Stopwatch sw = Make();
    const std::int64_t start = clock.now;
    sw.StartConnection(5, 50);
    clock.now = start + 600; // 10 minutes in, period 5 minutes
    sw.Tick();
    sw.AlertSwitchedOn();
    int alerts = 0;
    std::int64_t first = 0;
    for (int t = 601; t <= 900; ++t) {
        clock.now = start + t;
        if (sw.Tick().playAlert) {
            alerts += 1;
            first = first == 0 ? t : first;
        }
    }
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(first, 900);
}

TEST(AlertPeriodLabels, CzechPlurals)
{
    // Only 1, 3 and 0/5/7 are checked: 1 takes "každou minutu", 3 takes "každé minuty", and the
    // rest take "každých minut".
    EXPECT_STREQ(AlertPeriodLabels(1).before, "každou");
    EXPECT_STREQ(AlertPeriodLabels(1).after, "minutu");
    EXPECT_STREQ(AlertPeriodLabels(3).before, "každé");
    EXPECT_STREQ(AlertPeriodLabels(3).after, "minuty");
    for (std::uint32_t n : {0u, 5u, 7u}) {
        EXPECT_STREQ(AlertPeriodLabels(n).before, "každých");
        EXPECT_STREQ(AlertPeriodLabels(n).after, "minut");
    }
}

TEST_F(StopwatchTest, VersionCheckWaitsForTheDelay)
{
    // The last check lies one second more than the interval in the past, so Make finds a check
    // due.
    settings.casPosledniKontrolyNoveVerze = clock.now - kVersionCheckInterval - 1;
    Stopwatch sw = Make();
    ASSERT_TRUE(sw.versionCheck.checkDue);
    const std::int64_t start = clock.now;
    sw.StartConnection(15, 50);
    clock.now = start + 125;
    // Even when a check is due, it is only requested from 126 s into the connection, not at 125 s.
    EXPECT_FALSE(sw.Tick().checkVersion);
    clock.now = start + 126;
    EXPECT_TRUE(sw.Tick().checkVersion);

    test::RecordingPrompts prompts;
    HandleVersionResult(kVersionNetworkFailure, sw.versionCheck, settings, sw.state.programStart, prompts);
    // After a network failure, the next request comes no earlier than 251 s. Switching
    // kontrolovatNovouVerzi off stops the requests altogether.
    EXPECT_FALSE(sw.Tick().checkVersion); // next attempt after 250 s
    clock.now = start + 251;
    EXPECT_TRUE(sw.Tick().checkVersion);

    settings.kontrolovatNovouVerzi = 0;
    EXPECT_FALSE(sw.Tick().checkVersion);
}

TEST_F(StopwatchTest, HolidayBoxFollowsTheDate)
{
    const std::int64_t eve = PragueTime(2002, 12, 31, 23, 59, 0);
    clock.now = eve;
    Stopwatch sw = Make();
    EXPECT_FALSE(sw.state.holidayFlag);
    sw.StartConnection(15, 50);
    // A tick that crosses into 1 January refreshes the flag during the connection.
    clock.now = eve + 61; // 1 January
    sw.Tick();
    EXPECT_TRUE(sw.state.holidayFlag);
    sw.StopConnection(50);

    // The user's click holds for the rest of that day ...
    clock.now = PragueTime(2003, 1, 1, 12, 0, 0);
    sw.ToggleHoliday();
    EXPECT_FALSE(sw.state.holidayFlag);
    sw.StartConnection(15, 50);
    EXPECT_FALSE(sw.state.holidayFlag);
    // With the flag turned off by hand, noon on 1 January is priced as Peak.
    EXPECT_EQ(sw.state.currentBand, TariffBand::Peak);
    sw.StopConnection(50);
    // ... and the calendar applies again at a Start on another day.
    clock.now = PragueTime(2003, 1, 2, 12, 0, 0);
    sw.ToggleHoliday();
    clock.now = PragueTime(2003, 1, 3, 12, 0, 0);
    sw.StartConnection(15, 50);
    EXPECT_FALSE(sw.state.holidayFlag);
    sw.StopConnection(50);
    // Also on the same day of a later month.
    sw.ToggleHoliday();
    clock.now = PragueTime(2003, 2, 3, 12, 0, 0);
    sw.StartConnection(15, 50);
    EXPECT_FALSE(sw.state.holidayFlag);
}

TEST(IsClockBeforeProgram, BeforeFebruary2002)
{
    // Only the year and month are set, and they are the only fields these cases vary.
    const auto at = [](int year, int month) {
        LocalDateTime lt;
        lt.year = year;
        lt.month = month;
        return lt;
    };
    EXPECT_TRUE(IsClockBeforeProgram(at(2001, 12)));
    EXPECT_TRUE(IsClockBeforeProgram(at(2002, 1)));
    EXPECT_FALSE(IsClockBeforeProgram(at(2002, 2)));
    EXPECT_FALSE(IsClockBeforeProgram(at(2026, 1)));
}

TEST(VersionCheckDue, OnlyWhenTheLastCheckIsOlderThanTheInterval)
{
    // A check is due only when the second moment is more than kVersionCheckInterval after the
    // first. Equal moments and a gap of exactly the interval are both not due.
    EXPECT_FALSE(IsVersionCheckDue(1000, 1000)); // first start
    EXPECT_FALSE(IsVersionCheckDue(1000, 1000 + kVersionCheckInterval));
    EXPECT_TRUE(IsVersionCheckDue(1000, 1001 + kVersionCheckInterval));
}

} // namespace
} // namespace tarimetr
