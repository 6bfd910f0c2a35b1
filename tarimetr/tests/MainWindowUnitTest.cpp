// The flows of the main window without a window: what each control, the tick and the tray do to the
// view, the settings, the tooltip and the log.
#include "TestSupport.h"

#include <tarimetr/ConnectionLog.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace tarimetr;

namespace {

/// Everything the unit works on, with the clock on Monday 2 March 2026, 09:00:00 in Prague.
struct UnitHarness
{
    // As in the window's harness, the log named by LogPath lives in this folder.
    testsupport::TempDir dir{"tarimetr-unit"};
    TarimetrSettings settings;
    test::FakeClock clock{test::PragueTime(2026, 3, 2, 9, 0, 0)};
    test::RecordingPrompts prompts;
    PosixLogFile log;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    test::RecordingTrayHost trayHost;
    TrayToolTip tray{trayHost};
    // Written files stay in memory; the store saves the running connection under this path, where
    // Kept reads it back.
    test::MemoryStateFile stateFile;
    RunningConnectionStore running{stateFile, "/state/bezici-spojeni.txt"};
    std::unique_ptr<Stopwatch> stopwatch;
    std::unique_ptr<AnalysisPanel> analysis;
    std::unique_ptr<MainWindowUnit> unit;
    // What Start asked of the window, with the actions of the log reading merged in by Open.
    WindowActions started;

    // No version check is due unless a case sets this back past kVersionCheckInterval.
    UnitHarness() { settings.casPosledniKontrolyNoveVerze = clock.now; }

    std::string LogPath() const { return dir.File("protokol.txt"); }

    /// Logging on, to a log that holds its header only, as switching it on leaves it.
    void LogTo()
    {
        // SetLogging tells the tooltip that a log is kept, so when idle it shows the log's totals.
        dir.Write("protokol.txt", kLogHeaderRecord);
        settings.protokolovat = 1;
        settings.soubor = LogPath();
        tray.SetLogging(true);
    }

    // Builds the parts in the order of their dependence, this time with the running-connection
    // store, and starts the unit.
    MainWindowUnit& Open()
    {
        stopwatch = std::make_unique<Stopwatch>(settings, clock, clock.now);
        analysis = std::make_unique<AnalysisPanel>(settings, prompts);
        unit = std::make_unique<MainWindowUnit>(
            MainWindowParts{settings, *stopwatch, *analysis, tray, clock, prompts, log, sound, urls, &running});
        started = unit->Start();
        // The window reads the log off its thread; here it is read at once.
        if (const auto request = started.readLog) {
            // The reading is answered with the serial of its request, which lets the unit drop a
            // reading older than what it shows; the actions that follow are merged into started.
            started |= unit->OnLogRead(ReadLog(request->path), request->serial);
        }
        return *unit;
    }

    // Gives nothing when no file is kept; otherwise the text is parsed against the settings and
    // the clock, and any verdict but Whole fails the case.
    std::optional<RunningConnection> Kept()
    {
        const auto it = stateFile.files.find("/state/bezici-spojeni.txt");
        if (it == stateFile.files.end()) {
            return std::nullopt;
        }
        const RunningConnectionFile file = ReadRunningConnection(it->second, settings, clock.now);
        EXPECT_EQ(file.verdict, RunningConnectionFile::Verdict::Whole) << it->second;
        return file.connection;
    }

    // Time is measured from the connection's start, so this is only meaningful after Start; the
    // tick's actions are returned for the case to check.
    WindowActions TickAt(std::int64_t secondsIntoConnection)
    {
        clock.now = stopwatch->state.connectionStart + secondsIntoConnection;
        return unit->OnTick();
    }
};

} // namespace

TEST(MainWindowUnit, StartAndStopDriveTheStripTheTooltipAndTheLog)
{
    UnitHarness h;
    h.LogTo();
    // kratka 0 holds for the whole case.
    h.settings.kratka = 0;
    MainWindowUnit& u = h.Open();
    // With logging on, the loaded log's totals are the idle tooltip from the start.
    EXPECT_EQ(h.trayHost.toolTip, "   0:00:00\n   0:00:00\n   0,00 Kč");
    EXPECT_FALSE(u.view.ticking);

    // After Start the tooltip shows the countdown, the elapsed time and the 2,80 Kč charged at
    // once.
    u.OnStartStop();
    EXPECT_EQ(u.view.startStop, "Stop");
    EXPECT_FALSE(u.view.editsEnabled);
    EXPECT_TRUE(u.view.ticking);
    EXPECT_EQ(h.trayHost.toolTip, " 2:00\n0:00:00\n  2,80Kč");

    // One second in, the countdown reads 1:59.
    h.TickAt(1);
    EXPECT_EQ(u.view.elapsed, "0:00:01");
    EXPECT_EQ(h.trayHost.toolTip, " 1:59\n0:00:01\n  2,80Kč");
    // Four ticks a second: the tooltip changes once a second, not at every tick.
    const int before = h.trayHost.modifications;
    // Both ticks fall in the same second, so the host sees no new tooltip.
    h.TickAt(1);
    h.TickAt(1);
    EXPECT_EQ(h.trayHost.modifications, before);
    // At 120 seconds the next unit is charged: 2,80 + 1,40 = 4,20 Kč, and the countdown reads
    // 1:00.
    h.TickAt(120);
    EXPECT_EQ(u.view.countdown, " 1:00");
    EXPECT_EQ(u.view.price, "  4,20");
    EXPECT_EQ(h.trayHost.toolTip, " 1:00\n0:02:00\n  4,20Kč");

    u.OnStartStop();
    EXPECT_EQ(u.view.startStop, "Start");
    EXPECT_TRUE(u.view.editsEnabled);
    EXPECT_FALSE(u.view.ticking);
    // Header plus one record, each kLogRecordSize long; the first 57 characters of the record
    // carry its day, times, duration and price.
    const std::string log = testsupport::ReadFile(h.LogPath());
    ASSERT_EQ(log.size(), 2 * kLogRecordSize);
    EXPECT_EQ(log.substr(kLogRecordSize, 57), "2026.03.02 2-0 Po   09:00:00 -> 09:02:00 = 0:02:00   4,20");
    // The record is analysed at once and the tooltip shows the totals.
    EXPECT_EQ(u.view.totalPrice, "   4,20 Kč");
    EXPECT_EQ(h.trayHost.toolTip, "   0:02:00\n   0:02:00\n   4,20 Kč");
}

TEST(MainWindowUnit, ClosingDuringAConnectionStopsAndLogsItAndKeepsTheEdits)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 1;
    MainWindowUnit& u = h.Open();
    // The two edits are taken at Start, and closing keeps them in the settings.
    u.OnShortLimitEdited("20");
    u.OnAlertMinutesEdited("7");
    u.OnStartStop();
    h.TickAt(30);
    const WindowActions closed = u.OnClose();
    EXPECT_TRUE(closed.close);
    EXPECT_FALSE(h.stopwatch->state.running);
    EXPECT_FALSE(u.view.ticking);
    EXPECT_EQ(h.settings.delka, 20u);
    // The alert minutes are stored in seconds: 7 becomes 420.
    EXPECT_EQ(h.settings.zvukPerioda, 7u * 60);
    EXPECT_EQ(testsupport::ReadFile(h.LogPath()).size(), 2 * kLogRecordSize);
}

TEST(MainWindowUnit, AlertPeriodIsReadAtStartOnly)
{
    struct Case
    {
        const char* minutes;
        const char* before;
        const char* after;
        bool alertOn;
    };
    // Each case gives the minutes typed, the words before and after the number, and whether the
    // alert stays on; 0 and an empty edit switch it off.
    for (const Case& c : {Case{"1", "každou", "minutu", true}, Case{"3", "každé", "minuty", true},
                          Case{"0", "každých", "minut", false}, Case{"", "každých", "minut", false}}) {
        // SCOPED_TRACE names the minutes in any failure.
        SCOPED_TRACE(c.minutes);
        UnitHarness h;
        h.settings.zvukUpozorneni = 1;
        MainWindowUnit& u = h.Open();
        EXPECT_TRUE(u.view.alert);
        // Fifteen minutes is shown before anything is typed.
        EXPECT_EQ(u.view.alertMinutes, "15");
        u.OnAlertMinutesEdited(c.minutes);
        EXPECT_EQ(u.view.alertBefore, "každých"); // typing changes nothing until Start
        u.OnStartStop();
        EXPECT_EQ(u.view.alertBefore, c.before);
        EXPECT_EQ(u.view.alertAfter, c.after);
        EXPECT_EQ(u.view.alert, c.alertOn);
        // The stored period is the typed minutes times 60, in seconds.
        EXPECT_EQ(h.settings.zvukPerioda, EditNumber(c.minutes) * 60);
    }
}

TEST(MainWindowUnit, AlertSwitchedOnMidConnectionSkipsThePeriodsPastAndRaisesTheWindow)
{
    UnitHarness h;
    MainWindowUnit& u = h.Open();
    // A five-minute period, with the alert off until OnAlert at 600 seconds.
    u.OnAlertMinutesEdited("5");
    u.OnStartStop();
    h.TickAt(600);

    // The first sound is played and refused, the second taken.
    h.prompts.files = {"/sounds/a.wav", "/sounds/b.wav"};
    // The first sound is refused, so the file dialog is asked a second time.
    h.prompts.answers = {false, true};
    u.OnAlert();
    // Two file requests, both with the sound filter and an existing file required, and two
    // confirmations shown.
    ASSERT_EQ(h.prompts.fileRequests.size(), 2u);
    EXPECT_EQ(h.prompts.fileRequests[0].title, "Výběr zvukového upozornění");
    EXPECT_EQ(h.prompts.fileRequests[0].filters, std::vector<std::string>{"Zvukové soubory (*.wav)"});
    EXPECT_TRUE(h.prompts.fileRequests[0].mustExist);
    ASSERT_EQ(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown[1].text, "Vyhovuje tento zvuk?\n\n(/sounds/b.wav)");
    EXPECT_EQ(h.prompts.shown[1].title, "Potvrzení vybraného zvuku");
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"/sounds/a.wav", "/sounds/b.wav"}));
    EXPECT_TRUE(u.view.alert);

    // Switched on at 600, the periods ending at 300 and 600 count as past: 601 and 899 bring
    // nothing, and the first sound plays at 900, raising the window.
    EXPECT_FALSE(h.TickAt(601).raise);
    EXPECT_FALSE(h.TickAt(899).raise);
    EXPECT_EQ(h.sound.played.size(), 2u);
    EXPECT_TRUE(h.TickAt(900).raise);
    EXPECT_EQ(h.sound.played.back(), "/sounds/b.wav");

    // Off, then a cancelled choice leaves it off.
    u.OnAlert();
    EXPECT_FALSE(u.view.alert);
    // Switching on again asks for a sound, but no file is queued, so the choice is cancelled and
    // the alert stays off in the settings too.
    u.OnAlert();
    EXPECT_FALSE(u.view.alert);
    EXPECT_EQ(h.settings.zvukUpozorneni, 0u);
}

TEST(MainWindowUnit, InfoAndLoggingChooseTheHeights)
{
    UnitHarness h;
    MainWindowUnit& u = h.Open();
    EXPECT_EQ(u.view.height, WindowHeight::Compact);
    // Unfolding from Compact asks the window for a resize.
    EXPECT_TRUE(u.OnInfo().resize);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);

    // Cancelled: logging stays off.
    u.OnLogging();
    // Cancelled, because no file is queued for the dialog.
    EXPECT_FALSE(u.view.logging);
    EXPECT_EQ(h.settings.protokolovat, 0u);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);

    // A file that does not exist yet is accepted and made with its header.
    h.prompts.files = {h.LogPath()};
    // The dialog does not insist on an existing file.
    EXPECT_TRUE(u.OnLogging().resize);
    EXPECT_EQ(h.prompts.fileRequests.back().title, "Výběr protokolovacího souboru");
    EXPECT_FALSE(h.prompts.fileRequests.back().mustExist);
    EXPECT_TRUE(u.view.logging);
    EXPECT_EQ(u.view.height, WindowHeight::Full);
    EXPECT_EQ(testsupport::ReadFile(h.LogPath()), std::string(kLogHeaderRecord));
    EXPECT_TRUE(h.tray.logging());
    // The loaded log fills the year list, whose first item covers all years, and selects the
    // clock's month.
    EXPECT_EQ(u.view.years.front(), "Všechny");
    EXPECT_EQ(u.view.monthSel, 3); // this month selected

    // With logging on, Info switches between Compact and Full.
    u.OnInfo();
    EXPECT_EQ(u.view.height, WindowHeight::Compact);
    u.OnInfo();
    EXPECT_EQ(u.view.height, WindowHeight::Full);
    // Logging off falls back to NoLog and tells the tray.
    u.OnLogging();
    EXPECT_EQ(h.settings.protokolovat, 0u);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);
    EXPECT_FALSE(h.tray.logging());
}

TEST(MainWindowUnit, ALogThatCannotBeLoadedAtStartUnfoldsWithLoggingOff)
{
    UnitHarness h;
    h.settings.protokolovat = 1;
    h.settings.soubor = h.LogPath(); // not there
    h.tray.SetLogging(true);
    // Open reports the failed load, unfolds to NoLog and switches logging off in the view and the
    // tray.
    MainWindowUnit& u = h.Open();
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].text, msg::kLogLoadFailed);
    EXPECT_TRUE(h.started.resize);
    EXPECT_TRUE(u.view.unfolded);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);
    EXPECT_FALSE(u.view.logging);
    EXPECT_FALSE(h.tray.logging());
}

TEST(MainWindowUnit, ListChangesPostOneAnalysisAndFilterTheTotals)
{
    UnitHarness h;
    h.LogTo();
    // Monday 2 March 2026, 09:00:00 for 0:00:30 (peak, 2,80 Kč), and Saturday 7 March 20:00:00 for
    // 0:01:00 (off-peak, 2 × 0,55).
    ConnectionRecord a{h.clock.now, h.clock.now + 30, 2, 0, false, 280};
    const std::int64_t saturday = test::PragueTime(2026, 3, 7, 20, 0, 0);
    ConnectionRecord b{saturday, saturday + 60, 2, 0, false, 110};
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), a, h.prompts));
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), b, h.prompts));
    MainWindowUnit& u = h.Open();
    // Both records count: 2,80 + 1,10 = 3,90 Kč.
    EXPECT_EQ(u.view.totalPrice, "   3,90 Kč");

    // The first change posts an analysis; a second one before it runs posts none, and the total
    // waits for the analysis.
    EXPECT_TRUE(u.OnWeekdaySelected(9).postAnalyse);
    EXPECT_FALSE(u.OnBandSelected(2).postAnalyse); // already posted
    EXPECT_EQ(u.view.totalPrice, "   3,90 Kč");    // not before the posted analysis
    // Weekday 9 with band 2 leaves only the one-minute record, 1,10 Kč, and both choices reach the
    // settings.
    u.OnAnalyse();
    EXPECT_EQ(u.view.totalPrice, "   1,10 Kč");
    EXPECT_EQ(h.settings.filtrDenVTydnu, 9u);
    EXPECT_EQ(h.settings.filtrAnalyzaPasmo, 2u);

    // Last month moves the month selection from 3 to 2, where no record lies, so the total is 0,00
    // Kč.
    EXPECT_TRUE(u.OnLastMonth().postAnalyse);
    EXPECT_EQ(u.view.monthSel, 2);
    u.OnAnalyse();
    EXPECT_EQ(u.view.totalPrice, "   0,00 Kč");
}

TEST(MainWindowUnit, WebAndMailFailuresAreReported)
{
    UnitHarness h;
    h.settings.webovyServer = "example.org";
    h.settings.webovyPort = 8080;
    // urls.result false makes each open fail.
    h.urls.result = false;
    MainWindowUnit& u = h.Open();
    EXPECT_TRUE(u.OnWww().postWebPage);
    EXPECT_TRUE(h.urls.opened.empty()); // the page opens from the event loop
    // The page opens only when OnWebPage runs, called here in place of the event loop.
    u.OnWebPage();
    // Both targets are tried, and each failure gives its own message.
    u.OnMail();
    EXPECT_EQ(h.urls.opened, (std::vector<std::string>{"http://example.org:8080/qvd/tarimetr.html",
                                                       "mailto:tarimetr@halvendor.example?Subject=Tarimetr"}));
    ASSERT_EQ(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown[0].text, "Nepodařilo se spustit prohlížeč Internetu!");
    EXPECT_EQ(h.prompts.shown[1].text, "Nepodařilo se spustit emailový program!");
}

TEST(MainWindowUnit, VersionCheckIsAskedForOnceAndItsResultHandled)
{
    UnitHarness h;
    h.settings.casPosledniKontrolyNoveVerze = h.clock.now - kVersionCheckInterval - 1;
    h.prompts.answers = {true};
    MainWindowUnit& u = h.Open();
    u.OnStartStop();
    // Due at 126 seconds into the connection, not at 125.
    EXPECT_FALSE(h.TickAt(125).startVersionCheck);
    const WindowActions due = h.TickAt(126);
    ASSERT_TRUE(due.startVersionCheck);
    EXPECT_EQ(due.startVersionCheck->host, "www.halvendor.example");
    // While one check is out, the next tick asks for none.
    EXPECT_FALSE(h.TickAt(127).startVersionCheck); // one at a time
    // The timer keeps running after Stop until the result is in.
    u.OnStartStop();
    EXPECT_TRUE(u.view.ticking);
    // The newer version is told, its page opened and the due flag cleared; only with the result in
    // does the timer stop.
    u.OnVersionResult(kVersionNewer);
    EXPECT_FALSE(u.view.ticking);
    EXPECT_EQ(h.prompts.shown.at(0).text, msg::kNewVersion);
    EXPECT_EQ(h.urls.opened, (std::vector<std::string>{"http://www.halvendor.example/qvd/tarimetrdn.html"}));
    EXPECT_FALSE(h.stopwatch->versionCheck.checkDue);
}

TEST(MainWindowUnit, TrayMenuFollowsTheStripAndQuitStopsFirst)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    MainWindowUnit& u = h.Open();
    // Finds an entry's text by its command, empty when the menu lacks it.
    const auto textOf = [&u](TrayCommand command) {
        for (const TrayMenuItem& item : u.TrayMenu()) {
            if (item.command == command) {
                return item.text;
            }
        }
        return std::string();
    };
    EXPECT_EQ(textOf(TrayCommand::StartStop), "Start");
    // A left click on the tray and ShowStrip both ask for the window to be raised.
    EXPECT_TRUE(u.OnTrayLeftClick().raise);
    EXPECT_TRUE(u.OnTrayCommand(TrayCommand::ShowStrip).raise);
    u.OnTrayCommand(TrayCommand::StartStop);
    EXPECT_EQ(textOf(TrayCommand::StartStop), "Stop");
    h.TickAt(70);
    // Quit during the connection stops it first, so its record is in the log when the window
    // closes.
    EXPECT_TRUE(u.OnTrayCommand(TrayCommand::Quit).close);
    EXPECT_EQ(testsupport::ReadFile(h.LogPath()).size(), 2 * kLogRecordSize);
}

TEST(MainWindowUnit, TheRunningConnectionIsKeptFromStartEveryHalfMinuteUntilStop)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    MainWindowUnit& u = h.Open();
    u.OnStartStop();
    // Saved at Start, with lastSeen at the start and livePrice 280, the 2,80 Kč charged then.
    ASSERT_TRUE(h.Kept());
    EXPECT_EQ(h.Kept()->connectionStart, h.clock.now);
    EXPECT_EQ(h.Kept()->lastSeen, h.clock.now);
    EXPECT_EQ(h.Kept()->livePrice, 280u);

    // At 29 seconds nothing new is written; at 30 the second write follows.
    h.TickAt(29);
    EXPECT_EQ(h.stateFile.writes, 1);
    h.TickAt(30);
    EXPECT_EQ(h.stateFile.writes, 2);
    EXPECT_EQ(h.Kept()->lastSeen - h.Kept()->connectionStart, 30);
    // At 125 seconds lastSeen follows, and the price includes the unit charged at 120: 420.
    h.TickAt(125);
    EXPECT_EQ(h.Kept()->lastSeen - h.Kept()->connectionStart, 125);
    EXPECT_EQ(h.Kept()->livePrice, 420u);

    // Stop removes the kept file.
    u.OnStartStop();
    EXPECT_TRUE(h.stateFile.files.empty());
}

TEST(MainWindowUnit, AConnectionLeftUnfinishedIsLoggedAtTheNextStartWithAMessage)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    const std::int64_t start = test::PragueTime(2026, 3, 1, 20, 0, 0);
    // A connection kept by an earlier run: 754 seconds and 6,25 Kč.
    h.running.Save({start, start + 754, 2, 0, false, 625});
    // Open logs it with its end at lastSeen: 754 seconds is 12:34, so 20:00:00 -> 20:12:34.
    MainWindowUnit& u = h.Open();
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].text, "Připojení ze dne 1.3.2026 od 20:00:00 nebylo ukončeno tlačítkem Stop "
                                       "(program nebo počítač skončil).\nDo protokolu bylo zapsáno s koncem v "
                                       "20:12:34, kdy bylo naposledy měřeno.");
    EXPECT_EQ(h.prompts.shown[0].title, msg::kTitleWarning);
    const std::string log = testsupport::ReadFile(h.LogPath());
    ASSERT_EQ(log.size(), 2 * kLogRecordSize);
    EXPECT_EQ(log.substr(kLogRecordSize, 57), "2026.03.01 2-0 Ne   20:00:00 -> 20:12:34 = 0:12:34   6,25");
    // Once logged, the kept file is removed.
    EXPECT_TRUE(h.stateFile.files.empty());
    // The log loaded after it holds it already.
    EXPECT_NE(u.view.totalPrice, "   0,00 Kč");
}

TEST(MainWindowUnit, AConnectionLeftUnfinishedFollowsTheLoggingRules)
{
    const std::int64_t start = test::PragueTime(2026, 3, 1, 20, 0, 0);
    {
        SCOPED_TRACE("logging off: nothing to write, nothing said");
        UnitHarness h;
        // With logging off nothing is written and nothing said, yet the kept file is removed.
        h.running.Save({start, start + 600, 2, 0, false, 980});
        h.Open();
        EXPECT_TRUE(h.prompts.shown.empty());
        EXPECT_TRUE(h.stateFile.files.empty());
    }
    {
        SCOPED_TRACE("a short connection is not logged");
        UnitHarness h;
        h.LogTo();
        h.settings.kratka = 1;
        // 50 seconds with kratka set gives no record and no message.
        h.running.Save({start, start + 50, 2, 0, false, 280});
        h.Open();
        EXPECT_TRUE(h.prompts.shown.empty());
        EXPECT_EQ(testsupport::ReadFile(h.LogPath()).size(), kLogRecordSize);
    }
    {
        SCOPED_TRACE("a log that cannot be written keeps it for the next start");
        UnitHarness h;
        h.settings.protokolovat = 1;
        // A folder that does not exist makes the write fail, and the file is kept for the next
        // start.
        h.settings.soubor = h.dir.File("no/such/folder/protokol.txt");
        h.running.Save({start, start + 600, 2, 0, false, 980});
        h.Open();
        EXPECT_EQ(h.prompts.shown.at(0).text, msg::kLogWriteFailed);
        EXPECT_TRUE(h.Kept());
    }
}

// The settings are saved only when the program ends: a run that switched logging on (or chose the
// log) and then crashed must still have its connection logged where that run would have logged it.
TEST(MainWindowUnit, ACrashAfterLoggingWasSwitchedOnInThatRunStillLogsTheConnection)
{
    // Logging is switched on either before Start or during the connection.
    for (const bool duringTheConnection : {false, true}) {
        SCOPED_TRACE(duringTheConnection ? "switched on during the connection" : "switched on before Start");
        UnitHarness crashed;
        crashed.settings.kratka = 1;
        // kratka is on with delka 50; the 100-second connection below is still logged.
        crashed.settings.delka = 50;
        // The run starts with old.txt as its log; the file chosen through OnLogging is LogPath.
        crashed.settings.soubor = crashed.dir.File("old.txt");
        MainWindowUnit& u = crashed.Open();
        crashed.prompts.files.push_back(crashed.LogPath());
        if (!duringTheConnection) {
            u.OnLogging();
        }
        u.OnStartStop();
        crashed.TickAt(100);
        if (duringTheConnection) {
            u.OnLogging();
        }
        crashed.clock.now += 10; // the crash, before the next half-minute save

        // The next start knows nothing of this run's settings.
        UnitHarness next;
        // The next run gets the kept file, but its settings name old.txt as before the crashed
        // run.
        next.stateFile.files = crashed.stateFile.files;
        next.settings.soubor = crashed.dir.File("old.txt");
        next.clock.now = crashed.clock.now + 60;
        next.Open();
        // The record lands in the file the crashed run chose, 100 seconds long, and the message
        // names that file; old.txt does not exist afterwards.
        const std::string log = testsupport::ReadFile(crashed.LogPath());
        ASSERT_EQ(log.size(), 2 * kLogRecordSize);
        EXPECT_EQ(log.substr(kLogRecordSize + 20, 30), "09:00:00 -> 09:01:40 = 0:01:40");
        ASSERT_EQ(next.prompts.shown.size(), 1u);
        EXPECT_NE(next.prompts.shown[0].text.find("Protokol: " + crashed.LogPath()), std::string::npos);
        EXPECT_TRUE(next.stateFile.files.empty());
        EXPECT_FALSE(std::filesystem::exists(crashed.dir.File("old.txt")));
    }
}

// A file that gives no connection is never dropped without a word; one that can be read only in
// part still gives its connection, and one longer than a record holds is logged at the longest.
TEST(MainWindowUnit, AFileThatGivesNoWholeConnectionIsToldOf)
{
    const std::int64_t start = test::PragueTime(2026, 3, 1, 20, 0, 0);
    const std::string path = "/state/bezici-spojeni.txt";
    {
        SCOPED_TRACE("unreadable: told, and kept for a start that can read it");
        UnitHarness h;
        h.LogTo();
        h.running.Save({start, start + 600, 2, 0, false, 980});
        // Reading fails with this error: the warning quotes the path and the error, and the file
        // stays.
        h.stateFile.readError = "chybí oprávnění ke čtení";
        h.Open();
        ASSERT_EQ(h.prompts.shown.size(), 1u);
        EXPECT_EQ(h.prompts.shown[0].icon, MessageIcon::Warning);
        EXPECT_NE(h.prompts.shown[0].text.find("(" + path + ") nelze přečíst: chybí oprávnění"), std::string::npos);
        EXPECT_EQ(h.stateFile.files.size(), 1u);
    }
    // One text stops after start, the other holds program=0; neither gives a connection.
    for (const std::string& bad : {std::string("tarimetr-spojeni 1\nstart=5\n"),
                                   "tarimetr-spojeni 1\nstart=" + std::to_string(start) +
                                       "\nlastSeen=" + std::to_string(start + 600) + "\nprogram=0\n"}) {
        SCOPED_TRACE("damaged or impossible: told, not logged, removed: " + bad);
        UnitHarness h;
        h.LogTo();
        h.stateFile.files[path] = bad;
        h.Open();
        ASSERT_EQ(h.prompts.shown.size(), 1u);
        EXPECT_NE(h.prompts.shown[0].text.find("nebylo zapsáno do protokolu"), std::string::npos);
        EXPECT_EQ(testsupport::ReadFile(h.LogPath()).size(), kLogRecordSize);
        EXPECT_TRUE(h.stateFile.files.empty());
    }
    {
        SCOPED_TRACE("only the start and the end readable, 80 hours long: logged, with both said");
        UnitHarness h;
        h.LogTo();
        h.settings.kratka = 0;
        // The clock is 81 hours past the start, so lastSeen at 80 hours lies in the past.
        h.clock.now = start + 81 * 3600;
        // Format 2 with program= left empty: only the start and lastSeen can be read.
        h.stateFile.files[path] = "tarimetr-spojeni 2\nstart=" + std::to_string(start) +
                                  "\nlastSeen=" + std::to_string(start + 80 * 3600) + "\nprogram=";
        h.Open();
        const std::string log = testsupport::ReadFile(h.LogPath());
        ASSERT_EQ(log.size(), 2 * kLogRecordSize);
        // 80 hours is three days and eight hours, so the end reads 04:00:00; the duration is
        // written as ~:59:59, the longest a record holds, while the message says 80:00:00 in full.
        EXPECT_EQ(log.substr(kLogRecordSize, 50), "2026.03.01 2-0 Ne   20:00:00 -> 04:00:00 = ~:59:59");
        ASSERT_EQ(h.prompts.shown.size(), 1u);
        EXPECT_NE(h.prompts.shown[0].text.find("trvalo 80:00:00"), std::string::npos);
        EXPECT_NE(h.prompts.shown[0].text.find("byl poškozený"), std::string::npos);
        EXPECT_TRUE(h.stateFile.files.empty());
    }
}

TEST(MainWindowUnit, ReminderAsksAfterTheChosenHoursAndNoStopsAtTheQuestion)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    h.settings.pripominkaPoHodinach = 2;
    MainWindowUnit& u = h.Open();
    u.OnStartStop();
    // One second before two hours: no question yet.
    h.TickAt(2 * 3600 - 1);
    EXPECT_TRUE(h.prompts.shown.empty());
    h.prompts.answers = {true};
    // At two hours the question shows the time measured and the clock time of the question; yes
    // keeps the connection running.
    h.TickAt(2 * 3600);
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].text, "Připojení se měří už 2:00:00. Jste stále připojeni?\n\nOdpovíte-li Ne, "
                                       "měření skončí k času této otázky (11:00:00).");
    EXPECT_TRUE(h.stopwatch->state.running);

    // The next question comes two hours later; no ends the connection at the time of that
    // question, 13:00:00.
    h.TickAt(4 * 3600 - 1);
    EXPECT_EQ(h.prompts.shown.size(), 1u);
    h.prompts.answers = {false};
    h.TickAt(4 * 3600);
    EXPECT_FALSE(h.stopwatch->state.running);
    EXPECT_EQ(u.view.startStop, "Start");
    const std::string log = testsupport::ReadFile(h.LogPath());
    EXPECT_EQ(log.substr(kLogRecordSize + 20, 20), "09:00:00 -> 13:00:00");
}

TEST(RunningConnection, ReadsBackWhatItWritesAndRejectsDamage)
{
    TarimetrSettings settings;
    // Read an hour after the start, so lastSeen, 754 seconds in, lies neither before the start nor
    // after now.
    const std::int64_t now = 1700000000 + 3600;
    const RunningConnection c{1700000000, 1700000754, 3, 1, true, 12345};
    const RunningConnectionFile back = ReadRunningConnection(FormatRunningConnection(c), settings, now);
    ASSERT_EQ(back.verdict, RunningConnectionFile::Verdict::Whole);
    EXPECT_EQ(back.connection.Record().connectionStart, c.connectionStart);
    EXPECT_EQ(back.connection.lastSeen, c.lastSeen);
    EXPECT_EQ(back.connection.program, 3);
    EXPECT_EQ(back.connection.iProgram, 1);
    EXPECT_TRUE(back.connection.holidayFlag);
    EXPECT_EQ(back.connection.livePrice, 12345u);
    EXPECT_FALSE(back.connection.rule);

    const std::string good = FormatRunningConnection(c);
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each one fails: empty, last character cut, lastSeen before the start, lastSeen after now,
    // and a key renamed.
    for (const std::string& bad :
         {std::string(), good.substr(0, good.size() - 1), replaced("lastSeen=1700000754", "lastSeen=1699999999"),
          replaced("lastSeen=1700000754", "lastSeen=1799999999"), replaced("start=", "begin=")}) {
        EXPECT_NE(ReadRunningConnection(bad, settings, now).verdict, RunningConnectionFile::Verdict::Whole) << bad;
    }
}

TEST(MainWindowUnit, BudgetCrossedIsToldOncePerPeriodThroughTheTrayOrAMessageBox)
{
    UnitHarness h;
    h.LogTo();
    h.settings.mesicniRozpocet = 5;
    // 2 March 2026 08:00:00 for 0:12:00, peak: 16,40 Kč in the period of March.
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3600 + 720, 2, 0, false, 1640},
                                h.prompts));
    MainWindowUnit& u = h.Open();
    // Open finds 16,40 Kč against a 5 Kč budget and tells it once through the tray.
    ASSERT_EQ(h.trayHost.messages.size(), 1u);
    EXPECT_EQ(h.trayHost.messages[0].first, msg::kTitleWarning);
    EXPECT_EQ(h.trayHost.messages[0].second,
              "Cena připojení v tomto účetním období (16,40 Kč) přesáhla měsíční rozpočet 5 Kč.");
    // The period told is kept in the settings, so that period is not told again.
    EXPECT_EQ(h.settings.rozpocetOznamenProObdobi, 202603u);
    // Neither a reload nor a connection charged up to 14,80 Kč tells it again.
    u.OnReload();
    u.OnStartStop();
    for (int t = 1; t <= 600; ++t) {
        h.TickAt(t);
    }
    EXPECT_EQ(h.stopwatch->state.livePrice, 1480u);
    EXPECT_EQ(h.trayHost.messages.size(), 1u);
    EXPECT_TRUE(h.prompts.shown.empty());

    // A new budget is told of anew, the running connection counted (16,40 + 14,80 Kč); without a
    // tray, in a message box.
    h.trayHost.available = false;
    // With no tray a notice goes to a message box; at 40 Kč, 16,40 + 14,80 = 31,20 is still under
    // the budget, so nothing is shown.
    u.OnNoticesChosen(3, 40);
    EXPECT_EQ(h.settings.pripominkaPoHodinach, 3u);
    EXPECT_TRUE(h.prompts.shown.empty());
    // 30 Kč is passed, and the new budget is told although the period was told before.
    u.OnNoticesChosen(3, 30);
    ASSERT_EQ(h.prompts.shown.size(), 1u);
    EXPECT_EQ(h.prompts.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(h.prompts.shown[0].text,
              "Cena připojení v tomto účetním období (31,20 Kč) přesáhla měsíční rozpočet 30 Kč.");
}

TEST(MainWindowUnit, BudgetPassedByTheFirstChargeIsToldAtStart)
{
    UnitHarness h;
    h.LogTo();
    h.settings.mesicniRozpocet = 17;
    // 16,40 Kč logged in March; the charge taken at Start passes 17 Kč.
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3600 + 720, 2, 0, false, 1640},
                                h.prompts));
    MainWindowUnit& u = h.Open();
    EXPECT_TRUE(h.trayHost.messages.empty());
    // The charge taken at Start, over 0,60 Kč, takes the 16,40 past 17 Kč, and the tray tells it
    // at once.
    u.OnStartStop();
    ASSERT_GT(h.stopwatch->state.livePrice, 60u);
    ASSERT_EQ(h.trayHost.messages.size(), 1u);
    EXPECT_EQ(h.trayHost.messages[0].second, BudgetNoticeText(17, 1640 + h.stopwatch->state.livePrice));
}

// A day before the period's first day belongs to the month before: the 14th with the 15th as first
// day gives the previous month, and the 2nd of January with the 10th gives December of the year
// before.
TEST(MainWindowUnit, BillingPeriodOfADayFollowsTheFirstDay)
{
    EXPECT_EQ(BillingPeriodOf({2026, 3, 15, 7, 0, 0, 0}, 15), 202603);
    EXPECT_EQ(BillingPeriodOf({2026, 3, 14, 6, 0, 0, 0}, 15), 202602);
    EXPECT_EQ(BillingPeriodOf({2026, 1, 2, 5, 0, 0, 0}, 10), 202512);
}

TEST(MainWindowUnit, HistoryAndExportComeWithTheLogAndFollowThePanel)
{
    UnitHarness h;
    test::MemoryExportFile exports;
    h.LogTo();
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3600 + 720, 2, 0, false, 1640},
                                h.prompts));
    const std::int64_t february = test::PragueTime(2026, 2, 10, 20, 0, 0);
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {february, february + 60, 2, 0, false, 110}, h.prompts));
    MainWindowUnit& u = h.Open();
    // A second unit on the same parts, this time with the export file.
    MainWindowUnit exporting({h.settings, *h.stopwatch, *h.analysis, h.tray, h.clock, h.prompts, h.log, h.sound, h.urls,
                              &h.running, &exports});
    exporting.Start();
    // Gives the menu entry for a command, or an empty disabled one when the menu lacks it.
    const auto entry = [&exporting](TrayCommand command) {
        for (const TrayMenuItem& item : exporting.TrayMenu()) {
            if (item.command == command) {
                return item;
            }
        }
        return TrayMenuItem{command, "", false, false};
    };
    EXPECT_TRUE(entry(TrayCommand::History).enabled);
    EXPECT_TRUE(entry(TrayCommand::ExportCsv).enabled);
    EXPECT_TRUE(exporting.OnTrayCommand(TrayCommand::History).openHistory);

    // The panel shows March: the export holds March's connection only.
    h.prompts.files = {"/out/spojeni.csv"};
    // The save dialog proposes spojeni.csv beside the log.
    exporting.OnTrayCommand(TrayCommand::ExportCsv);
    EXPECT_EQ(h.prompts.fileRequests.back().title, "Export do CSV");
    EXPECT_TRUE(h.prompts.fileRequests.back().save);
    EXPECT_EQ(h.prompts.fileRequests.back().initial, h.dir.File("spojeni.csv"));
    // Fields are split by semicolons and rows end with CRLF; the record of the other month,
    // outside the panel's month, is not there.
    const std::string csv = exports.files["/out/spojeni.csv"];
    EXPECT_NE(csv.find("\r\n2.3.2026;2.3.2026;8:00:00;8:12:00;0:12:00;0:12:00;0:00:00;0:00:00;16,40\r\n"),
              std::string::npos)
        << csv;
    EXPECT_EQ(csv.find("2026;20:00:00"), std::string::npos);

    // A file that cannot be written says so.
    exports.fail = true;
    // exports.fail makes the write fail.
    h.prompts.files = {"/out/b.csv"};
    exporting.OnTrayCommand(TrayCommand::ExportCsv);
    EXPECT_EQ(h.prompts.shown.back().text, msg::kLogWriteFailed);

    // Without logging there is no history to show.
    u.OnLogging();
    // Logging off through the first unit leaves no history to open.
    EXPECT_FALSE(u.OnTrayCommand(TrayCommand::History).openHistory);
}

TEST(MainWindowUnit, TheLogIsReadAfterTheStartAndAStaleReadingIsDropped)
{
    UnitHarness h;
    h.LogTo();
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3600 + 720, 2, 0, false, 1640},
                                h.prompts));
    // Rebuilds the stopwatch, the panel and the unit, starts the unit and gives back what Start
    // asks for.
    const auto make = [&h] {
        h.stopwatch = std::make_unique<Stopwatch>(h.settings, h.clock, h.clock.now);
        h.analysis = std::make_unique<AnalysisPanel>(h.settings, h.prompts);
        h.unit = std::make_unique<MainWindowUnit>(
            MainWindowParts{h.settings, *h.stopwatch, *h.analysis, h.tray, h.clock, h.prompts, h.log, h.sound, h.urls});
        return h.unit->Start();
    };

    // Start reads nothing: it asks the window for a reading, and the panel waits with logging on.
    WindowActions started = make();
    ASSERT_TRUE(started.readLog);
    EXPECT_EQ(started.readLog->path, h.LogPath());
    // Nothing is loaded yet, but logging shows as on while the reading is out.
    EXPECT_EQ(h.analysis->Loads(), 0u);
    EXPECT_TRUE(h.unit->view.logging);
    // With the reading handled, the total and the month selection appear.
    h.unit->OnLogRead(ReadLog(started.readLog->path), started.readLog->serial);
    EXPECT_EQ(h.unit->view.totalPrice, "  16,40 Kč");
    EXPECT_EQ(h.unit->view.monthSel, 3);

    // "Znovu načíst" before the reading came: the reading is older than what is shown.
    started = make();
    LogReading early = ReadLog(started.readLog->path);
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 60, h.clock.now - 30, 2, 0, false, 280}, h.prompts));
    // The reload reads both connections at once; the older reading delivered after it is dropped,
    // so the count stays 2 and only one load is counted.
    h.unit->OnReload();
    EXPECT_EQ(h.analysis->history.ConnectionCount(), 2u);
    h.unit->OnLogRead(std::move(early), started.readLog->serial);
    EXPECT_EQ(h.analysis->history.ConnectionCount(), 2u);
    EXPECT_EQ(h.analysis->Loads(), 1u);

    // Logging switched off meanwhile: it stays off.
    started = make();
    // Logging switched off before the reading comes: the reading is dropped and nothing is loaded.
    h.unit->OnLogging();
    ASSERT_EQ(h.settings.protokolovat, 0u);
    h.unit->OnLogRead(ReadLog(started.readLog->path), started.readLog->serial);
    EXPECT_FALSE(h.unit->view.logging);
    EXPECT_EQ(h.analysis->Loads(), 0u);

    // A damaged log: the messages, logging off and the window unfolded.
    h.settings.protokolovat = 1;
    // A garbage record after the header makes the reading fail.
    h.dir.Write("protokol.txt", std::string(kLogHeaderRecord) + "garbage\r\n");
    started = make();
    const WindowActions failed = h.unit->OnLogRead(ReadLog(started.readLog->path), started.readLog->serial);
    EXPECT_EQ(h.settings.protokolovat, 0u);
    EXPECT_FALSE(h.unit->view.logging);
    EXPECT_TRUE(h.unit->view.unfolded);
    EXPECT_TRUE(failed.resize);
    // At least two messages, the last of them the failed load.
    ASSERT_GE(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown.back().text, msg::kLogLoadFailed);

    // A reading told to stop ends without a word.
    const std::atomic<bool> stop{true};
    // With the stop flag already set, the reading fails with no error to report.
    const LogReading stopped = ReadLog(h.LogPath(), &stop);
    EXPECT_EQ(stopped.result, LogLoadResult::Failed);
    EXPECT_EQ(stopped.error, nullptr);
}

TEST(MainWindowUnit, TheLinkStartsAndStopsAConnectionAndAFlapIsOneRecord)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    h.settings.automatickyStart = 1;
    h.settings.rozhrani = "t0";
    MainWindowUnit& u = h.Open();
    // An up notice for the listed t0 starts the connection and the timer.
    u.OnLinkNotice({"t0", true, false});
    ASSERT_TRUE(h.stopwatch->state.running);
    EXPECT_EQ(u.view.startStop, "Stop");
    EXPECT_TRUE(u.view.ticking);
    h.TickAt(60);
    // Down and up within the flap time: counted on as one connection.
    u.OnLinkNotice({"t0", false, false});
    // Two seconds after going down, the connection still runs.
    h.TickAt(62);
    EXPECT_TRUE(h.stopwatch->state.running);
    u.OnLinkNotice({"t0", true, false});
    h.TickAt(120);
    EXPECT_EQ(u.view.elapsed, "0:02:00");
    // Gone: the ticks while it may come back count nothing, and the stop is at the last tick before.
    u.OnLinkNotice({"t0", false, false});
    // Down at 120: at 124 the elapsed time stays 0:02:00 while the timer still ticks.
    h.TickAt(124);
    EXPECT_EQ(u.view.elapsed, "0:02:00");
    EXPECT_TRUE(u.view.ticking);
    // At 125, five seconds after going down, the stop comes, ending the connection at 120.
    h.TickAt(125);
    EXPECT_FALSE(h.stopwatch->state.running);
    EXPECT_EQ(u.view.startStop, "Start");
    const std::string log = testsupport::ReadFile(h.LogPath());
    ASSERT_EQ(log.size(), 2 * kLogRecordSize);
    // One record of two minutes for the whole connection, flap included.
    EXPECT_EQ(log.substr(kLogRecordSize, 57), "2026.03.02 2-0 Po   09:00:00 -> 09:02:00 = 0:02:00   4,20");
}

TEST(MainWindowUnit, WithTheOptionOffTheLinkIsFollowedButStartsNothing)
{
    UnitHarness h;
    MainWindowUnit& u = h.Open();
    EXPECT_EQ(h.settings.automatickyStart, 0u);
    // With the option off the notice starts nothing.
    u.OnLinkNotice({"ppp0", true, false});
    EXPECT_FALSE(h.stopwatch->state.running);
    // Switched on while up: the next change acts, the state as it is does not.
    EXPECT_TRUE(u.OnLinkOptions().openLinkDialog);
    // Switched on with ppp* while ppp0 is up.
    u.OnLinkChosen(true, "ppp*");
    EXPECT_EQ(h.settings.rozhrani, "ppp*");
    // A repeat of the up state starts nothing; going down and up again does.
    u.OnLinkNotice({"ppp0", true, false});
    EXPECT_FALSE(h.stopwatch->state.running);
    u.OnLinkNotice({"ppp0", false, false});
    u.OnLinkNotice({"ppp0", true, false});
    EXPECT_TRUE(h.stopwatch->state.running);
}

TEST(MainWindowUnit, TheBudgetSpentFollowsEachChargeInTheStripAndTheTooltip)
{
    UnitHarness h;
    h.LogTo();
    h.settings.kratka = 0;
    h.settings.mesicniRozpocet = 20;
    // 16,40 Kč logged in March.
    ASSERT_TRUE(AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3600 + 720, 2, 0, false, 1640},
                                h.prompts));
    MainWindowUnit& u = h.Open();
    // 16,40 of 20 Kč: 1640 * 1000 / 2000 = 820 permille, not crossed, and the tooltip gets a
    // fourth line.
    EXPECT_EQ(u.view.budget, "16,40 / 20,00 Kč");
    EXPECT_EQ(u.view.budgetPermille, 820);
    EXPECT_FALSE(u.view.budgetCrossed);
    EXPECT_EQ(h.trayHost.toolTip, "   0:12:00\n   0:12:00\n  16,40 Kč\n16,40 / 20,00 Kč");

    u.OnStartStop(); // 2,80 Kč at the start
    // 16,40 + 2,80 = 19,20 Kč.
    EXPECT_EQ(u.view.budget, "19,20 / 20,00 Kč");
    EXPECT_EQ(h.trayHost.toolTip, " 2:00\n0:00:00\n  2,80Kč\n19,20 / 20,00 Kč");
    h.TickAt(120); // the next unit charged: 1,40 Kč, the budget crossed and told
    EXPECT_EQ(u.view.budget, "20,60 / 20,00 Kč");
    // 20,60 of 20 Kč is 1030 permille, shown as 1000.
    EXPECT_EQ(u.view.budgetPermille, 1000);
    EXPECT_TRUE(u.view.budgetCrossed);
    EXPECT_EQ(h.trayHost.messages.size(), 1u);
    // Stopped: the totals take the 14 minutes, 12 + 2, and the budget line stays.
    u.OnStartStop();
    EXPECT_EQ(u.view.budget, "20,60 / 20,00 Kč");
    EXPECT_EQ(h.trayHost.toolTip, "   0:14:00\n   0:14:00\n  20,60 Kč\n20,60 / 20,00 Kč");

    // Off: nothing shown, the tooltip as without a budget.
    u.OnNoticesChosen(0, 0);
    // A budget of 0 empties the line, and the tooltip loses its fourth line.
    EXPECT_EQ(u.view.budget, "");
    EXPECT_EQ(h.trayHost.toolTip, "   0:14:00\n   0:14:00\n  20,60 Kč");
    // 300 Kč: 2060 * 1000 / 30000 is 68.67, shown as 68.
    u.OnNoticesChosen(0, 300);
    EXPECT_EQ(u.view.budget, "20,60 / 300,00 Kč");
    EXPECT_EQ(u.view.budgetPermille, 68);
    // Without a log there is no period to count.
    u.OnLogging();
    // Logging off leaves no period, so the budget line is empty.
    EXPECT_EQ(u.view.budget, "");
}
