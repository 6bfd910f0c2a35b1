/*
 * Runs the program's start in two steps. StartProgram claims the single-instance lock, warns about
 * a clock set too early and loads the settings. StartMainWindow then prepares what the main window
 * first shows. StartProgram returns with only an exit code when the lock is held or cannot be
 * made, so the caller must check that code before using the settings. StartMainWindow writes into
 * the settings: it clears `zvukUpozorneni` when the alert period is under a minute, and
 * `protokolovat` when the log fails to load.
 */
#include <tarimetr/StartUp.h>

#include <tarimetr/GreetingText.h>
#include <tarimetr/Messages.h>
#include <tarimetr/Pricing.h>

namespace tarimetr {

ProgramStart StartProgram(const Clock& clock, InstanceLock& lock, SettingsStore& store,
                          const std::function<DefaultPaths()>& defaults, TarimetrPrompts& prompts)
{
    ProgramStart start;
    start.programStart = clock.Now();
    // The Acquired case is the only one that goes on to the clock check and the settings load.
    switch (lock.Acquire()) {
    case InstanceLock::Claim::Acquired:
        break;
    // A second instance shows its message and exits with 0 rather than an error code.
    case InstanceLock::Claim::HeldByAnother:
        prompts.ShowMessage(msg::kAlreadyRunning, msg::kTitleInfo, MessageIcon::Error);
        start.exitCode = 0;
        return start;
    case InstanceLock::Claim::Failed:
        prompts.ShowMessage(msg::kAllocationFailed, msg::kTitleError, MessageIcon::Error);
        start.exitCode = kExitInstanceLockFailed;
        return start;
    }
    if (IsClockBeforeProgram(LocalTimeOf(start.programStart))) {
        prompts.ShowMessage(msg::kClockTooEarly, msg::kTitleWarning, MessageIcon::Warning);
    }
    // defaults() is called only once the lock is held and the clock has been checked.
    start.settings = LoadSettings(store, start.programStart, defaults(), prompts);
    return start;
}

MainWindowStart StartMainWindow(Stopwatch& stopwatch, TarimetrSettings& settings, const Clock& clock,
                                AnalysisPanel* analysis)
{
    MainWindowStart shown;
    const std::int64_t now = clock.Now();
    const LocalDateTime today = LocalTimeOf(now);

    // Stamping lastHolidayCheck with now means a connection started later the same day does not
    // read the holiday calendar again.
    stopwatch.state.lastHolidayCheck = now;
    stopwatch.ApplyHolidayCalendar(now);

    // Integer division: 90 s shows as 1 minute, and any period under 60 s as 0, which also
    // switches the alert off below.
    shown.alertMinutes = settings.zvukPerioda / 60;
    shown.alertWords = AlertPeriodLabels(shown.alertMinutes);
    if (shown.alertMinutes == 0) {
        settings.zvukUpozorneni = 0;
    }
    shown.tariffCaption =
        TariffCaption(static_cast<int>(settings.cenovyProgram), static_cast<int>(settings.internetovyCenovyProgram));
    shown.greeting = GreetingText(today);

    // Without a panel the log is neither read nor checked, and `protokolovat` stays as loaded.
    if (analysis != nullptr) {
        analysis->Init(today);
        if (settings.protokolovat != 0) {
            shown.logLoad = analysis->LoadLogAndShow(today);
            if (*shown.logLoad == LogLoadResult::Failed) {
                settings.protokolovat = 0;
            }
        }
    }
    return shown;
}

} // namespace tarimetr
