#pragma once

#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/ExportFile.h>
#include <tarimetr/LinkUnit.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/LogFile.h>
#include <tarimetr/RunningConnection.h>
#include <tarimetr/Settings.h>
#include <tarimetr/Stopwatch.h>
#include <tarimetr/TarimetrPrompts.h>
#include <tarimetr/TrayToolTip.h>
#include <tarimetr/VersionCheck.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>

#include <optional>
#include <string>
#include <vector>

namespace tarimetr {

/// The three heights of the window; the window measures them in pixels.
enum class WindowHeight {
    Compact, ///< the strip alone
    NoLog,   ///< the strip with the settings, down to the logging box
    Full,    ///< the whole panel with the log analysis
};

/// Everything the main window shows, as the core decides it. The window mirrors it after each call.
struct MainWindowView
{
    // The strip.
    bool holiday = false;            ///< 1012
    std::string countdown = " 0:00"; ///< 1016
    std::string elapsed = "0:00:00"; ///< 1009
    std::string price = "  0,00";    ///< 1010
    std::string startStop = "Start"; ///< 1001
    bool editsEnabled = true;        ///< 1025 and 1021
    bool ticking = false;            ///< the tick timer runs
    /// The billing period's spending against the monthly budget ("123,40 / 300,00 Kč"); empty when
    /// no budget is followed (none set, or no log to count from).
    std::string budget;
    int budgetPermille = 0; ///< the share of the budget spent, 0..1000 (a crossed budget is 1000)
    bool budgetCrossed = false;

    // The settings.
    std::string tariffCaption;           ///< 1024
    std::string greeting;                ///< 1026
    std::string mailAddress;             ///< 1030
    bool alert = false;                  ///< 1023
    std::string alertBefore = "každých"; ///< 1038
    std::string alertAfter = "minut";    ///< 1037
    std::string alertMinutes;            ///< 1025, as typed
    bool checkVersion = false;           ///< 1004
    bool logging = false;                ///< 1000

    // The analysis panel; -1 is no selection.
    std::vector<std::string> years; ///< 1002
    int yearSel = -1;
    int monthSel = -1;                   ///< 1003
    int weekdaySel = 0;                  ///< 1006
    int bandSel = 0;                     ///< 1008
    std::string totalTime = "0:00:00";   ///< 1019
    std::string chargedTime = "0:00:00"; ///< 1022
    std::string totalPrice = "0,00 Kč";  ///< 1011
    bool shortOn = false;                ///< 1020
    std::string shortLimit;              ///< 1021, as typed

    bool unfolded = false;
    WindowHeight height = WindowHeight::Compact;
};

/// What the window must do after a call, beyond mirroring the view.
struct WindowActions
{
    bool raise = false;                   ///< on top of all windows again, neither moved nor sized
    bool resize = false;                  ///< take the view's height
    bool postAnalyse = false;             ///< call OnAnalyse from the event loop (several changes, one analysis)
    bool postWebPage = false;             ///< call OnWebPage from the event loop
    bool openTariffDialog = false;        ///< then OnTariffDialogClosed
    bool openBillingPeriodDialog = false; ///< the period applies from the next analysis
    bool openNoticesDialog = false;       ///< the reminder and the budget, then OnNoticesChosen
    bool openHistory = false;             ///< show "Historie spojení"
    bool openLinkDialog = false;          ///< start and stop with the link, then OnLinkChosen
    bool close = false;                   ///< end the window
    std::optional<VersionServer> startVersionCheck; ///< run the check off the window's thread, then OnVersionResult
    /// Read the log off the window's thread (ReadLog), then OnLogRead: the window is on screen before
    /// a long log is read.
    std::optional<AnalysisPanel::ReadRequest> readLog;

    WindowActions& operator|=(const WindowActions& other);
};

/// The commands of the tray icon's menu.
enum class TrayCommand { ShowStrip, StartStop, History, ExportCsv, Notices, Quit };

struct TrayMenuItem
{
    TrayCommand command;
    std::string text;
    bool separatorBefore = false;
    bool enabled = true;
};

/// What the main window works on; everything outlives the unit.
struct MainWindowParts
{
    TarimetrSettings& settings;
    Stopwatch& stopwatch;
    AnalysisPanel& analysis;
    TrayToolTip& tray;
    const Clock& clock;
    TarimetrPrompts& prompts;
    LogFile& log;
    platform::Sound& sound;
    platform::OpenUrl& urls;
    /// Where a running connection is kept so that a crash does not lose it; none: not kept.
    RunningConnectionStore* running = nullptr;
    /// Where exports are written; none: no export.
    ExportFile* exports = nullptr;
};

/// The flows of the main window: one handler per control, per tray event and for the tick. Each
/// updates `view` and returns what the window must do besides mirroring it.
class MainWindowUnit
{
public:
    explicit MainWindowUnit(MainWindowParts parts);

    MainWindowView view;

    /// The window's start: a connection that an earlier run left unfinished is logged (with a
    /// message), then the holiday box, alert period, tariff caption, greeting and tray icon; the log,
    /// when logging is on, is asked for as `readLog`.
    WindowActions Start();
    /// The log read for `readLog`: shown as a load at the start shows it; a failure switches logging
    /// off. A reading overtaken by a later load or by logging switched off is dropped.
    WindowActions OnLogRead(LogReading reading, std::uint64_t serial);

    // The strip.
    WindowActions OnStartStop(); ///< 1001
    WindowActions OnTick();      ///< the timer, every 250 ms while ticking
    WindowActions OnHoliday();   ///< 1012
    WindowActions OnInfo();      ///< 1005
    WindowActions OnClose();     ///< 1007, the close box and a termination signal

    // The settings.
    WindowActions OnWww();     ///< 1017
    WindowActions OnWebPage(); ///< the product page, posted by OnWww
    WindowActions OnMail();    ///< 1030
    WindowActions OnTariff();  ///< 1024
    WindowActions OnTariffDialogClosed();
    WindowActions OnAlert();                                     ///< 1023
    WindowActions OnAlertMinutesEdited(const std::string& text); ///< 1025
    WindowActions OnCheckVersion();                              ///< 1004
    WindowActions OnLogging();                                   ///< 1000
    WindowActions OnLinkOptions();                               ///< "Linka..."
    /// The option of starting and stopping with the link, and the interfaces it watches.
    WindowActions OnLinkChosen(bool on, const std::string& interfaces);
    /// A notice of the kernel about an interface.
    WindowActions OnLinkNotice(const LinkNotice& notice);

    // The analysis panel.
    WindowActions OnYearSelected(int position);                ///< 1002
    WindowActions OnMonthSelected(int position);               ///< 1003
    WindowActions OnWeekdaySelected(int position);             ///< 1006
    WindowActions OnBandSelected(int position);                ///< 1008
    WindowActions OnLastMonth();                               ///< 1013
    WindowActions OnThisMonth();                               ///< 1015
    WindowActions OnReload();                                  ///< 1018
    WindowActions OnShort();                                   ///< 1020
    WindowActions OnShortLimitEdited(const std::string& text); ///< 1021
    WindowActions OnMonths();                                  ///< 1033
    WindowActions OnAnalyse();

    /// The reminder after `hours` of a connection and the monthly budget in Kč; 0 switches either off.
    WindowActions OnNoticesChosen(std::uint32_t hours, std::uint32_t budget);

    // The version check and the tray icon.
    WindowActions OnVersionResult(int result);
    WindowActions OnTrayLeftClick();
    std::vector<TrayMenuItem> TrayMenu() const;
    WindowActions OnTrayCommand(TrayCommand command);

    /// The settings the dialogs of the window work on.
    TarimetrSettings& Settings() { return m_parts.settings; }

    /// True from the start of a version check until its result has been handled.
    bool VersionCheckBusy() const { return m_versionBusy; }

    static constexpr const char* kProductPage = "/qvd/tarimetr.html";
    static constexpr const char* kDownloadPage = "/qvd/tarimetrdn.html";

private:
    void RecoverConnection();
    void SaveRunning();
    WindowActions Remind();
    void CheckBudget(std::uint32_t running);
    void ShowBudget(std::uint32_t running);
    WindowActions StartConnection();
    WindowActions StopConnection();
    void ShowLive();
    void ShowTotals();
    void ShowRunning();
    std::uint32_t ReadAlertPeriod();
    void SetAlertLabels(std::uint32_t minutes);
    bool ChooseAlertSound();
    WindowActions ResizeForLogging(bool on);
    WindowActions ToggleUnfold();
    WindowActions LoadLogAndShow();
    WindowActions ReloadLog();
    void ShowYearList();
    void ShowMonth();
    void OpenWebPage(const char* path);
    WindowActions PostAnalyse();
    LocalDateTime Today() const { return LocalTimeOf(m_parts.clock.Now()); }

    MainWindowParts m_parts;
    LinkUnit m_link;
    bool m_versionBusy = false;
    bool m_analysePosted = false;
    bool m_inTick = false;
    std::int64_t m_lastSaved = 0;    ///< lastTick of the last save of the running connection
    std::int64_t m_reminderBase = 0; ///< seconds into the connection of the last "still connected"
    std::uint64_t m_periodCost = 0;  ///< haléř of the logged connections of this billing period
};

/// The billing period that holds `today`: year × 100 + month of the month it starts in.
int BillingPeriodOf(const LocalDateTime& today, std::uint32_t uctStart);

/// The notice of a budget crossed: `budget` in Kč, `cost` in haléř.
std::string BudgetNoticeText(std::uint32_t budget, std::uint64_t cost);

/// The spending of the billing period against the budget: `budget` in Kč, `cost` in haléř.
std::string BudgetSpentText(std::uint32_t budget, std::uint64_t cost);

/// The number in a number edit: its digits, 0 when it holds none, capped at the largest unsigned value.
std::uint32_t EditNumber(const std::string& text);

} // namespace tarimetr
