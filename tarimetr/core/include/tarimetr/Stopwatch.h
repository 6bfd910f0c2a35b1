#pragma once

#include <tarimetr/ConnectionLog.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/Pricing.h>
#include <tarimetr/ReadOuts.h>
#include <tarimetr/Settings.h>
#include <tarimetr/VersionCheck.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarimetr {

/// The live state of the stopwatch. Times are seconds since the epoch, kept in 64 bits.
struct StopwatchState
{
    std::int64_t programStart = 0;
    bool running = false;
    std::int64_t connectionStart = 0;
    std::int64_t lastTick = 0;
    std::int64_t nextChargeTime = 0;
    std::uint32_t unitsCharged = 0;
    std::uint32_t unitPrice = 0; ///< haléř, of the unit (at the start the double unit) charged last
    std::uint32_t livePrice = 0; ///< haléř
    TariffBand currentBand = TariffBand::OffPeak;
    bool holidayFlag = false;
    std::int64_t lastHolidayCheck = 0;
    std::uint32_t alertsPlayed = 0;
};

/// Texts beside the alert-period edit: "každou minutu", "každé 3 minuty", "každých 7 minut".
struct AlertPeriodWords
{
    const char* before; ///< control 1038
    const char* after;  ///< control 1037
};
AlertPeriodWords AlertPeriodLabels(std::uint32_t minutes);

/// True when the clock's local date lies before February 2002, when this program did not exist yet.
bool IsClockBeforeProgram(const LocalDateTime& now);

/// What the window must do after a tick.
struct TickResult
{
    bool playAlert = false;    ///< play the alert sound and raise the window
    bool checkVersion = false; ///< run the version check now, without the usual pause
};

/// Start, tick and stop of a timed connection, with the three read-outs as the window shows them.
/// Build it after the settings are loaded: whether a version check is due is decided here, once.
class Stopwatch
{
public:
    Stopwatch(TarimetrSettings& settings, const Clock& clock, std::int64_t programStart);

    StopwatchState state;
    VersionCheckState versionCheck;

    // Read-outs and controls that the core decides; the window mirrors them.
    std::string elapsedText = ElapsedText(0);
    std::string countdownText = CountdownText(0);
    std::string priceText = LivePriceText(0);
    std::string buttonText = "Start";
    bool editsEnabled = true;

    /// Sets the holiday flag from the calendar for the local date of `t`.
    void ApplyHolidayCalendar(std::int64_t t);
    /// The "svátek" check box was clicked: the user's choice holds until the date changes.
    void ToggleHoliday();

    /// "Start": `alertMinutes` and `delka` are the numbers in the two edits.
    void StartConnection(std::uint32_t alertMinutes, std::uint32_t delka);
    /// One tick: at most one unit charged, the alert and version-check decisions.
    TickResult Tick();
    /// "Stop": the record to append when logging wants it. `delka` is the number in its edit.
    std::optional<ConnectionRecord> StopConnection(std::uint32_t delka);

    /// The alert was switched on: during a connection, periods already past give no alert.
    void AlertSwitchedOn();

    void ChargeNextUnit(std::int64_t at);
    void AddUnitPrice();

private:
    void ShowElapsed(std::int64_t seconds) { elapsedText = ElapsedText(seconds); }
    void ShowCountdown(std::int64_t seconds) { countdownText = CountdownText(seconds); }
    void ShowLivePrice() { priceText = LivePriceText(state.livePrice); }

    TarimetrSettings& m_settings;
    const Clock& m_clock;
};

} // namespace tarimetr
