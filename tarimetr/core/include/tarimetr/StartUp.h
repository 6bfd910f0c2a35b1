#pragma once

#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/InstanceLock.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/Settings.h>
#include <tarimetr/Stopwatch.h>
#include <tarimetr/TarimetrPrompts.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarimetr {

/// Exit status when the single-instance mark cannot be made at all.
inline constexpr int kExitInstanceLockFailed = -1;

struct ProgramStart
{
    std::optional<int> exitCode; ///< set: end the program at once with this status
    std::int64_t programStart = 0;
    TarimetrSettings settings;
};

/// The program's start before any window: the moment of the start, one copy only, the warning about
/// a clock set before the program existed, and the settings. `defaults` is asked for the default
/// paths only once this copy holds `lock`, so a second copy touches nothing.
ProgramStart StartProgram(const Clock& clock, InstanceLock& lock, SettingsStore& store,
                          const std::function<DefaultPaths()>& defaults, TarimetrPrompts& prompts);

/// What the main window shows from its start on, as the core decides it.
struct MainWindowStart
{
    std::string greeting;           ///< the banner, for the whole run
    std::string tariffCaption;      ///< the tariff button
    std::uint32_t alertMinutes = 0; ///< the number in the alert-period edit
    AlertPeriodWords alertWords{"", ""};
    /// Set when logging was on and the log was loaded. On Failed the messages have been shown and
    /// logging is off now; the window unfolds so the user sees it.
    std::optional<LogLoadResult> logLoad;
};

/// The main window's start on the core's state: the holiday box from today's calendar (the user's
/// choice holds from then until the date changes), the alert period with its words (a period of 0
/// switches the alert off), the tariff caption and the greeting. With `analysis`, the analysis panel
/// too: the year list reaches this year and, when logging is on, the log is loaded and this month
/// selected.
MainWindowStart StartMainWindow(Stopwatch& stopwatch, TarimetrSettings& settings, const Clock& clock,
                                AnalysisPanel* analysis = nullptr);

} // namespace tarimetr
