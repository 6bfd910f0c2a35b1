/*
 * Tests the start-up path: StartProgram takes a clock, an instance lock, a settings store, a
 * callback for default paths and a prompt sink, and returns a ProgramStart whose empty exitCode
 * means start-up goes on. The table test checks which messages appear, in order, and that a copy
 * which stops never reads settings or calls the defaults callback. StartMainWindow is then checked
 * on a Stopwatch built from the same settings and clock: it refreshes the holiday flag, builds the
 * window texts and alert period, and loads the log only into an analysis panel that is passed in.
 */
#include "MemorySettingsStore.h"
#include "TestSupport.h"
#include <tarimetr/Messages.h>
#include <tarimetr/StartUp.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

using test::FakeClock;
using test::PragueTime;
using test::RecordingPrompts;

using Claim = InstanceLock::Claim;

// Answers every Acquire with the claim it was built with, so each table case chooses the lock
// outcome without touching the file system.
class ScriptedLock : public InstanceLock
{
public:
    explicit ScriptedLock(Claim claim) : claim(claim) {}
    Claim Acquire() override { return claim; }
    Claim claim;
};

const DefaultPaths kDefaults{"/opt/tarimetr/protokol.txt", "/data/upozorneni.wav"};

TEST(StartProgram, OneCopyOnlyAndTheClockWarning)
{
    // An empty exitCode means start-up goes on. The expected prompts are kept as three parallel
    // lists and compared in the order they were shown.
    struct Case
    {
        const char* name;
        Claim claim;
        std::int64_t now;
        std::optional<int> exitCode;
        std::vector<std::string> texts;
        std::vector<std::string> titles;
        std::vector<MessageIcon> icons;
    };
    const std::int64_t march = PragueTime(2002, 3, 4, 9, 0, 0);
    // These two moments are one second apart, on either side of the 1 February 2002 limit for the
    // clock warning.
    const std::int64_t january = PragueTime(2002, 1, 31, 23, 59, 59);
    const std::int64_t february = PragueTime(2002, 2, 1, 0, 0, 0);
    // The last case shows that a second copy stops on the lock alone and never gets as far as the
    // clock warning, even with a January clock.
    const std::vector<Case> cases = {
        {"first copy", Claim::Acquired, march, std::nullopt, {}, {}, {}},
        {"second copy",
         Claim::HeldByAnother,
         march,
         0,
         {msg::kAlreadyRunning},
         {msg::kTitleInfo},
         {MessageIcon::Error}},
        {"no mark possible",
         Claim::Failed,
         march,
         -1,
         {msg::kAllocationFailed},
         {msg::kTitleError},
         {MessageIcon::Error}},
        {"clock in January 2002",
         Claim::Acquired,
         january,
         std::nullopt,
         {msg::kClockTooEarly},
         {msg::kTitleWarning},
         {MessageIcon::Warning}},
        {"clock on 1 February 2002", Claim::Acquired, february, std::nullopt, {}, {}, {}},
        {"second copy, clock too early",
         Claim::HeldByAnother,
         january,
         0,
         {msg::kAlreadyRunning},
         {msg::kTitleInfo},
         {MessageIcon::Error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock(c.now);
        ScriptedLock lock(c.claim);
        MemorySettingsStore store;
        store.openResult = StoreResult::Read;
        store.values["cenovyProgram"] = std::uint32_t{3};
        RecordingPrompts prompts;
        int defaultsAsked = 0;
        const ProgramStart start = StartProgram(
            clock, lock, store,
            [&] {
                ++defaultsAsked;
                return kDefaults;
            },
            prompts);
        EXPECT_EQ(start.exitCode, c.exitCode);
        // programStart is set to the clock's time for every case, including copies that exit.
        EXPECT_EQ(start.programStart, c.now);
        std::vector<std::string> texts, titles;
        std::vector<MessageIcon> icons;
        for (const auto& s : prompts.shown) {
            texts.push_back(s.text);
            titles.push_back(s.title);
            icons.push_back(s.icon);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(icons, c.icons);
        // Only a copy that goes on reads its settings and asks for the default paths.
        EXPECT_EQ(defaultsAsked, c.exitCode ? 0 : 1);
        EXPECT_EQ(start.settings.cenovyProgram, c.exitCode ? 2u : 3u);
        if (!c.exitCode) {
            // The store holds no last-version-check time, so a copy that goes on stores its start
            // moment there.
            EXPECT_EQ(start.settings.casPosledniKontrolyNoveVerze, c.now);
        }
    }
}

// The store fails to open, yet start-up still goes on. The clock warning (December 2001) must come
// before the settings error.
TEST(StartProgram, ClockWarningComesBeforeTheSettingsMessage)
{
    FakeClock clock(PragueTime(2001, 12, 24, 12, 0, 0));
    ScriptedLock lock(Claim::Acquired);
    MemorySettingsStore store;
    store.openResult = StoreResult::Failed;
    RecordingPrompts prompts;
    const ProgramStart start = StartProgram(
        clock, lock, store, [] { return kDefaults; }, prompts);
    EXPECT_FALSE(start.exitCode);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, msg::kClockTooEarly);
    EXPECT_EQ(prompts.shown[1].text, msg::kSettingsError);
}

// Uses the real lock. `first` stays alive through the test and keeps holding the file, so
// `second`, pointed straight at that file, is refused with exit code 0. The prompts object is
// shared by all three starts, so the closing checks see their messages in order.
TEST(StartProgram, OneCopyOnTheSystemLock)
{
    const testsupport::TempDir dir("tarimetr-lock");
    FakeClock clock(PragueTime(2002, 3, 4, 9, 0, 0));
    MemorySettingsStore store;
    store.openResult = StoreResult::Read;
    const auto defaults = [] { return kDefaults; };
    RecordingPrompts prompts;

    platform::FakeEnvironment environment;
    environment.variables = {{"XDG_RUNTIME_DIR", dir.path().string()}, {"DISPLAY", ":0"}};
    SingleInstanceLock first(platform::AppFolders("tarimetr", environment), environment);
    EXPECT_FALSE(StartProgram(clock, first, store, defaults, prompts).exitCode);
    EXPECT_TRUE(prompts.shown.empty());
    SingleInstanceLock second(dir / "tarimetr-_0.lock");
    EXPECT_EQ(StartProgram(clock, second, store, defaults, prompts).exitCode, 0);
    // A lock file whose folder is a file cannot be made at all.
    dir.Write("file", "");
    SingleInstanceLock nowhere(dir / "file" / "tarimetr-_0.lock");
    // This exit code is expected when the lock cannot be made at all, not when another copy holds
    // it.
    EXPECT_EQ(StartProgram(clock, nowhere, store, defaults, prompts).exitCode, kExitInstanceLockFailed);

    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, msg::kAlreadyRunning);
    EXPECT_EQ(prompts.shown[1].text, msg::kAllocationFailed);
}

// A fresh fixture is built for each TEST_F: default settings and a clock at 9:00 on Monday 4 March
// 2002.
class StartMainWindowTest : public ::testing::Test
{
protected:
    StartMainWindowTest() : clock(PragueTime(2002, 3, 4, 9, 0, 0)) {}

    TarimetrSettings settings;
    FakeClock clock;
    RecordingPrompts prompts;
};

// The flag is set in the opposite way beforehand, to show that StartMainWindow overwrites it from
// the calendar and stamps lastHolidayCheck with the current time.
TEST_F(StartMainWindowTest, HolidayBoxFollowsTodaysCalendar)
{
    struct Case
    {
        const char* name;
        std::int64_t now;
        bool flagBefore;
        bool flagAfter;
    };
    for (const Case& c : std::vector<Case>{
             {"Easter Monday", PragueTime(2002, 4, 1, 8, 0, 0), false, true},
             {"Christmas Eve", PragueTime(2002, 12, 24, 23, 59, 59), false, true},
             {"a working Monday", PragueTime(2002, 3, 4, 9, 0, 0), true, false},
         }) {
        SCOPED_TRACE(c.name);
        clock.now = c.now;
        // The stopwatch's program start is one hour before now. The holiday result must not depend
        // on it.
        Stopwatch sw(settings, clock, c.now - 3600);
        sw.state.holidayFlag = c.flagBefore;
        StartMainWindow(sw, settings, clock);
        EXPECT_EQ(sw.state.holidayFlag, c.flagAfter);
        EXPECT_EQ(sw.state.lastHolidayCheck, c.now);
    }
}

TEST_F(StartMainWindowTest, TextsAndAlertPeriod)
{
    settings.cenovyProgram = 3;
    settings.internetovyCenovyProgram = 1;
    settings.zvukUpozorneni = 1;
    settings.zvukPerioda = 180;
    clock.now = PragueTime(2003, 5, 11, 12, 0, 0); // the second Sunday of May
    Stopwatch sw(settings, clock, clock.now);
    const MainWindowStart shown = StartMainWindow(sw, settings, clock);
    EXPECT_EQ(shown.greeting, "Den matek");
    EXPECT_EQ(shown.tariffCaption, TariffCaption(3, 1));
    // 180 s becomes 3 minutes, which takes the "každé … minuty" forms. With no panel passed,
    // logLoad stays empty.
    EXPECT_EQ(shown.alertMinutes, 3u);
    EXPECT_STREQ(shown.alertWords.before, "každé");
    EXPECT_STREQ(shown.alertWords.after, "minuty");
    EXPECT_EQ(settings.zvukUpozorneni, 1u);
    EXPECT_FALSE(shown.logLoad);

    // A period under a minute shows as 0, which switches the alert off.
    settings.zvukPerioda = 59;
    const MainWindowStart zero = StartMainWindow(sw, settings, clock);
    EXPECT_EQ(zero.alertMinutes, 0u);
    // The zero period takes the "každých" form and also clears zvukUpozorneni.
    EXPECT_STREQ(zero.alertWords.before, "každých");
    EXPECT_EQ(settings.zvukUpozorneni, 0u);
}

TEST_F(StartMainWindowTest, AnalysisPanelLoadsTheLogOnlyWhenLoggingIsOn)
{
    const testsupport::TempDir dir("tarimetr-start");
    settings.soubor = dir.File("protokol.txt");
    clock.now = PragueTime(2004, 3, 20, 10, 0, 0);
    Stopwatch sw(settings, clock, clock.now);

    // Logging off: the year list reaches this year, nothing is read.
    AnalysisPanel off(settings, prompts);
    EXPECT_FALSE(StartMainWindow(sw, settings, clock, &off).logLoad);
    // With logging off, the year list still runs up to the clock's year, 2004, and nothing is
    // shown.
    EXPECT_EQ(off.book.years.Entries().back(), "2004");
    EXPECT_TRUE(prompts.shown.empty());

    // Logging on with a log that cannot be read: the message, and logging goes off.
    settings.protokolovat = 1;
    AnalysisPanel missing(settings, prompts);
    // A missing file gives Failed and one kLogLoadFailed message, and protokolovat is cleared in
    // the shared settings. That is why it is set to 1 again below.
    EXPECT_EQ(StartMainWindow(sw, settings, clock, &missing).logLoad, LogLoadResult::Failed);
    EXPECT_EQ(settings.protokolovat, 0u);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, msg::kLogLoadFailed);

    // Logging on with a log: this month is selected and its totals shown.
    settings.protokolovat = 1;
    prompts.shown.clear();
    // One header record followed by one record of 30 seconds costing 2,80 in March 2004, in the
    // byte form the log file uses.
    testsupport::WriteFile(settings.soubor, std::string(kLogHeaderRecord) +
                                                "2004.03.15 2-0 Po   09:00:00 -> 09:00:30 = 0:00:30   2,80 K\xE8\r\n");
    AnalysisPanel loaded(settings, prompts);
    EXPECT_EQ(StartMainWindow(sw, settings, clock, &loaded).logLoad, LogLoadResult::Loaded);
    EXPECT_EQ(settings.protokolovat, 1u);
    // The selections the panel makes for March 2004 from the one record, whose price becomes the
    // shown total.
    EXPECT_EQ(loaded.yearSel, 3);
    EXPECT_EQ(loaded.monthSel, 3);
    EXPECT_EQ(loaded.totalPriceText, "   2,80 Kč");
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
} // namespace tarimetr
