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

#include <memory>

using namespace tarimetr;

namespace {

/// Everything the unit works on, with the clock on Monday 2 March 2026, 09:00:00 in Prague.
struct UnitHarness
{
    testsupport::TempDir dir{"tarimetr-unit"};
    TarimetrSettings settings;
    test::FakeClock clock{test::PragueTime(2026, 3, 2, 9, 0, 0)};
    test::RecordingPrompts prompts;
    PosixLogFile log;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    test::RecordingTrayHost trayHost;
    TrayToolTip tray{trayHost};
    std::unique_ptr<Stopwatch> stopwatch;
    std::unique_ptr<AnalysisPanel> analysis;
    std::unique_ptr<MainWindowUnit> unit;
    WindowActions started;

    UnitHarness() { settings.casPosledniKontrolyNoveVerze = clock.now; }

    std::string LogPath() const { return dir.File("protokol.txt"); }

    /// Logging on, to a log that holds its header only, as switching it on leaves it.
    void LogTo()
    {
        dir.Write("protokol.txt", kLogHeaderRecord);
        settings.protokolovat = 1;
        settings.soubor = LogPath();
        tray.SetLogging(true);
    }

    MainWindowUnit& Open()
    {
        stopwatch = std::make_unique<Stopwatch>(settings, clock, clock.now);
        analysis = std::make_unique<AnalysisPanel>(settings, prompts);
        unit = std::make_unique<MainWindowUnit>(
            MainWindowParts{settings, *stopwatch, *analysis, tray, clock, prompts, log, sound, urls});
        started = unit->Start();
        return *unit;
    }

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
    h.settings.kratka = 0;
    MainWindowUnit& u = h.Open();
    EXPECT_EQ(h.trayHost.toolTip, "Tarimetr");
    EXPECT_FALSE(u.view.ticking);

    u.OnStartStop();
    EXPECT_EQ(u.view.startStop, "Stop");
    EXPECT_FALSE(u.view.editsEnabled);
    EXPECT_TRUE(u.view.ticking);
    EXPECT_EQ(h.trayHost.toolTip, " 2:00\n0:00:00\n  2,80Kč");

    h.TickAt(1);
    EXPECT_EQ(u.view.elapsed, "0:00:01");
    EXPECT_EQ(h.trayHost.toolTip, " 1:59\n0:00:01\n  2,80Kč");
    // Four ticks a second: the tooltip changes once a second, not at every tick.
    const int before = h.trayHost.modifications;
    h.TickAt(1);
    h.TickAt(1);
    EXPECT_EQ(h.trayHost.modifications, before);
    h.TickAt(120);
    EXPECT_EQ(u.view.countdown, " 1:00");
    EXPECT_EQ(u.view.price, "  4,20");
    EXPECT_EQ(h.trayHost.toolTip, " 1:00\n0:02:00\n  4,20Kč");

    u.OnStartStop();
    EXPECT_EQ(u.view.startStop, "Start");
    EXPECT_TRUE(u.view.editsEnabled);
    EXPECT_FALSE(u.view.ticking);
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
    u.OnShortLimitEdited("20");
    u.OnAlertMinutesEdited("7");
    u.OnStartStop();
    h.TickAt(30);
    const WindowActions closed = u.OnClose();
    EXPECT_TRUE(closed.close);
    EXPECT_FALSE(h.stopwatch->state.running);
    EXPECT_FALSE(u.view.ticking);
    EXPECT_EQ(h.settings.delka, 20u);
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
    for (const Case& c : {Case{"1", "každou", "minutu", true}, Case{"3", "každé", "minuty", true},
                          Case{"0", "každých", "minut", false}, Case{"", "každých", "minut", false}}) {
        SCOPED_TRACE(c.minutes);
        UnitHarness h;
        h.settings.zvukUpozorneni = 1;
        MainWindowUnit& u = h.Open();
        EXPECT_TRUE(u.view.alert);
        EXPECT_EQ(u.view.alertMinutes, "15");
        u.OnAlertMinutesEdited(c.minutes);
        EXPECT_EQ(u.view.alertBefore, "každých"); // typing changes nothing until Start
        u.OnStartStop();
        EXPECT_EQ(u.view.alertBefore, c.before);
        EXPECT_EQ(u.view.alertAfter, c.after);
        EXPECT_EQ(u.view.alert, c.alertOn);
        EXPECT_EQ(h.settings.zvukPerioda, EditNumber(c.minutes) * 60);
    }
}

TEST(MainWindowUnit, AlertSwitchedOnMidConnectionSkipsThePeriodsPastAndRaisesTheWindow)
{
    UnitHarness h;
    MainWindowUnit& u = h.Open();
    u.OnAlertMinutesEdited("5");
    u.OnStartStop();
    h.TickAt(600);

    // The first sound is played and refused, the second taken.
    h.prompts.files = {"/sounds/a.wav", "/sounds/b.wav"};
    h.prompts.answers = {false, true};
    u.OnAlert();
    ASSERT_EQ(h.prompts.fileRequests.size(), 2u);
    EXPECT_EQ(h.prompts.fileRequests[0].title, "Výběr zvukového upozornění");
    EXPECT_EQ(h.prompts.fileRequests[0].filters, std::vector<std::string>{"Zvukové soubory (*.wav)"});
    EXPECT_TRUE(h.prompts.fileRequests[0].mustExist);
    ASSERT_EQ(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown[1].text, "Vyhovuje tento zvuk?\n\n(/sounds/b.wav)");
    EXPECT_EQ(h.prompts.shown[1].title, "Potvrzení vybraného zvuku");
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"/sounds/a.wav", "/sounds/b.wav"}));
    EXPECT_TRUE(u.view.alert);

    EXPECT_FALSE(h.TickAt(601).raise);
    EXPECT_FALSE(h.TickAt(899).raise);
    EXPECT_EQ(h.sound.played.size(), 2u);
    EXPECT_TRUE(h.TickAt(900).raise);
    EXPECT_EQ(h.sound.played.back(), "/sounds/b.wav");

    // Off, then a cancelled choice leaves it off.
    u.OnAlert();
    EXPECT_FALSE(u.view.alert);
    u.OnAlert();
    EXPECT_FALSE(u.view.alert);
    EXPECT_EQ(h.settings.zvukUpozorneni, 0u);
}

TEST(MainWindowUnit, InfoAndLoggingChooseTheHeights)
{
    UnitHarness h;
    MainWindowUnit& u = h.Open();
    EXPECT_EQ(u.view.height, WindowHeight::Compact);
    EXPECT_TRUE(u.OnInfo().resize);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);

    // Cancelled: logging stays off.
    u.OnLogging();
    EXPECT_FALSE(u.view.logging);
    EXPECT_EQ(h.settings.protokolovat, 0u);
    EXPECT_EQ(u.view.height, WindowHeight::NoLog);

    // A file that does not exist yet is accepted and made with its header.
    h.prompts.files = {h.LogPath()};
    EXPECT_TRUE(u.OnLogging().resize);
    EXPECT_EQ(h.prompts.fileRequests.back().title, "Výběr protokolovacího souboru");
    EXPECT_FALSE(h.prompts.fileRequests.back().mustExist);
    EXPECT_TRUE(u.view.logging);
    EXPECT_EQ(u.view.height, WindowHeight::Full);
    EXPECT_EQ(testsupport::ReadFile(h.LogPath()), std::string(kLogHeaderRecord));
    EXPECT_TRUE(h.tray.logging());
    EXPECT_EQ(u.view.years.front(), "Všechny");
    EXPECT_EQ(u.view.monthSel, 3); // this month selected

    u.OnInfo();
    EXPECT_EQ(u.view.height, WindowHeight::Compact);
    u.OnInfo();
    EXPECT_EQ(u.view.height, WindowHeight::Full);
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
    EXPECT_EQ(u.view.totalPrice, "   3,90 Kč");

    EXPECT_TRUE(u.OnWeekdaySelected(9).postAnalyse);
    EXPECT_FALSE(u.OnBandSelected(2).postAnalyse); // already posted
    EXPECT_EQ(u.view.totalPrice, "   3,90 Kč");    // not before the posted analysis
    u.OnAnalyse();
    EXPECT_EQ(u.view.totalPrice, "   1,10 Kč");
    EXPECT_EQ(h.settings.filtrDenVTydnu, 9u);
    EXPECT_EQ(h.settings.filtrAnalyzaPasmo, 2u);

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
    h.urls.result = false;
    MainWindowUnit& u = h.Open();
    EXPECT_TRUE(u.OnWww().postWebPage);
    EXPECT_TRUE(h.urls.opened.empty()); // the page opens from the event loop
    u.OnWebPage();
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
    EXPECT_FALSE(h.TickAt(125).startVersionCheck);
    const WindowActions due = h.TickAt(126);
    ASSERT_TRUE(due.startVersionCheck);
    EXPECT_EQ(due.startVersionCheck->host, "www.halvendor.example");
    EXPECT_FALSE(h.TickAt(127).startVersionCheck); // one at a time
    // The timer keeps running after Stop until the result is in.
    u.OnStartStop();
    EXPECT_TRUE(u.view.ticking);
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
    const auto textOf = [&u](TrayCommand command) {
        for (const TrayMenuItem& item : u.TrayMenu()) {
            if (item.command == command) {
                return item.text;
            }
        }
        return std::string();
    };
    EXPECT_EQ(textOf(TrayCommand::StartStop), "Start");
    EXPECT_TRUE(u.OnTrayLeftClick().raise);
    EXPECT_TRUE(u.OnTrayCommand(TrayCommand::ShowStrip).raise);
    u.OnTrayCommand(TrayCommand::StartStop);
    EXPECT_EQ(textOf(TrayCommand::StartStop), "Stop");
    h.TickAt(70);
    EXPECT_TRUE(u.OnTrayCommand(TrayCommand::Quit).close);
    EXPECT_EQ(testsupport::ReadFile(h.LogPath()).size(), 2 * kLogRecordSize);
}
