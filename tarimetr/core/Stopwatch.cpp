/*
 * Meters one connection in charged minutes and keeps its running price, alongside small helpers
 * used at start-up. StartConnection resets the state and charges the first unit at once, and Tick,
 * called repeatedly, charges one more unit each time the clock passes nextChargeTime.
 * StopConnection ends the run and may hand back a log record. The holiday flag is read again from
 * the calendar whenever the local date changes between checks, and ToggleHoliday overrides it
 * until such a change. Times are seconds from the Clock, and the shared settings are written back
 * (alert period, `delka`, `zvukUpozorneni`).
 */
#include <tarimetr/Stopwatch.h>

#include <algorithm>
#include <cstdint>

namespace tarimetr {

// Chooses the word forms that agree with the count: 1 takes one form, 2 to 4 another, and 0 or 5
// and upward a third; for example, 5 gives "každých minut".
AlertPeriodWords AlertPeriodLabels(std::uint32_t minutes)
{
    if (minutes == 1) {
        return {"každou", "minutu"};
    }
    if (minutes >= 2 && minutes <= 4) {
        return {"každé", "minuty"};
    }
    return {"každých", "minut"};
}

bool IsClockBeforeProgram(const LocalDateTime& now)
{
    // Any date before February 2002 counts as too early: 31 January 2002 gives true, 1 February
    // 2002 gives false.
    return now.year < 2002 || (now.year == 2002 && now.month == 1);
}

namespace {

// The whole date, not only the day of the month: a click on the 5th must not hold on the 5th of
// the next month.
bool SameLocalDate(std::int64_t a, std::int64_t b)
{
    const LocalDateTime x = LocalTimeOf(a);
    const LocalDateTime y = LocalTimeOf(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

} // namespace

Stopwatch::Stopwatch(TarimetrSettings& settings, const Clock& clock, std::int64_t programStart)
    : m_settings(settings), m_clock(clock)
{
    state.programStart = programStart;
    // Decided once per run from the stored time of the last check; Tick then asks for the check
    // only after checkDelay seconds of a connection.
    versionCheck.checkDue = IsVersionCheckDue(settings.casPosledniKontrolyNoveVerze, programStart);
}

void Stopwatch::ApplyHolidayCalendar(std::int64_t t)
{
    const LocalDateTime lt = LocalTimeOf(t);
    // Replaces any manual toggle with the calendar's answer for the local date of t.
    state.holidayFlag = IsHoliday(lt.year, lt.month, lt.day);
}

void Stopwatch::ToggleHoliday()
{
    state.holidayFlag = !state.holidayFlag;
    // Stamping the check time keeps StartConnection from undoing a toggle made the same day; a
    // later change of date still resets it.
    state.lastHolidayCheck = m_clock.Now();
}

void Stopwatch::StartConnection(std::uint32_t alertMinutes, std::uint32_t delka)
{
    state.connectionStart = m_clock.Now();
    if (!SameLocalDate(state.connectionStart, state.lastHolidayCheck)) {
        ApplyHolidayCalendar(state.connectionStart);
    }
    // Taken at the start for display; ChargeNextUnit takes it again at each charge point.
    state.currentBand = LiveBand(LocalTimeOf(state.connectionStart),
                                 static_cast<int>(m_settings.internetovyCenovyProgram), state.holidayFlag);
    buttonText = "Stop";
    ShowElapsed(0);
    ShowCountdown(0);
    state.livePrice = 0;
    state.unitsCharged = 0;
    priceText = LivePriceText(0);
    state.lastTick = state.connectionStart;

    // The first unit is charged at the start itself. ChargeNextUnit makes it a two-minute unit, so
    // the next charge falls 120 s after the start.
    ChargeNextUnit(state.connectionStart);
    AddUnitPrice();
    ShowCountdown(state.nextChargeTime - state.connectionStart);

    state.alertsPlayed = 0;
    // The alert period is read from its edit (in minutes) at every start; 0 switches the alert off.
    m_settings.zvukPerioda = static_cast<std::uint32_t>(std::min<std::uint64_t>(alertMinutes * 60ull, UINT32_MAX));
    if (alertMinutes == 0) {
        m_settings.zvukUpozorneni = 0;
    }
    m_settings.delka = delka;
    editsEnabled = false;
    state.running = true;
}

void Stopwatch::AlertSwitchedOn()
{
    m_settings.zvukUpozorneni = 1;
    const std::int64_t elapsed = m_clock.Now() - state.connectionStart;
    if (state.running && m_settings.zvukPerioda != 0 && elapsed >= 0) {
        // Periods already past count as played, so switching the alert on mid-connection fires no
        // burst of catch-up alerts; 250 s into a 60 s period gives 4.
        state.alertsPlayed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed) / m_settings.zvukPerioda);
    }
}

void Stopwatch::ChargeNextUnit(std::int64_t at)
{
    state.unitsCharged += 1;
    // The band is taken at the charge point `at`, so each unit is priced by the band in force when
    // it begins.
    state.currentBand =
        LiveBand(LocalTimeOf(at), static_cast<int>(m_settings.internetovyCenovyProgram), state.holidayFlag);
    // Counted from `at`, not from the clock, so late ticks do not shift the schedule of later
    // charges.
    state.nextChargeTime = at + 60;
    // Programmes without a table entry keep the previous unit price.
    if (const auto price =
            UnitPrice(static_cast<int>(m_settings.internetovyCenovyProgram), static_cast<int>(m_settings.cenovyProgram),
                      state.currentBand, state.unitsCharged <= 10)) {
        state.unitPrice = *price;
    }
    if (state.unitsCharged == 1) {
        // The first charge covers two minutes.
        state.unitsCharged = 2;
        state.nextChargeTime += 60;
        // The doubling comes after the lookup, so the first unit costs twice its band's rate; with
        // unitsCharged at 2, the next charge is the third unit.
        state.unitPrice *= 2;
    }
}

void Stopwatch::AddUnitPrice()
{
    state.livePrice += state.unitPrice;
    ShowLivePrice();
}

TickResult Stopwatch::Tick()
{
    TickResult result;
    if (!state.running) {
        return result;
    }
    const std::int64_t now = m_clock.Now();
    // Repeated ticks within one second, or a clock that went back, skip the display and the
    // charging; the alert and version checks below still run.
    if (now > state.lastTick) {
        if (!SameLocalDate(now, state.lastTick)) {
            ApplyHolidayCalendar(now);
        }
        ShowElapsed(now - state.connectionStart);
        ShowCountdown(state.nextChargeTime - now);
        state.lastTick = now;
        if (now >= state.nextChargeTime) {
            // One unit per tick; after a stall the following ticks catch up.
            const std::int64_t at = state.nextChargeTime;
            ChargeNextUnit(at);
            AddUnitPrice();
            // Measured from the charge point, so right after a charge it shows 60 s whatever the
            // delay of the tick.
            ShowCountdown(state.nextChargeTime - at);
        }
    }
    const std::int64_t elapsed = now - state.connectionStart;
    // Integer division counts finished periods, and at most one alert fires per tick; for example,
    // a 300 s period at 601 s elapsed gives 2.
    if (m_settings.zvukUpozorneni != 0 && m_settings.zvukPerioda != 0 && elapsed >= 0 &&
        static_cast<std::uint64_t>(elapsed) / m_settings.zvukPerioda > state.alertsPlayed) {
        result.playAlert = true;
        state.alertsPlayed += 1;
    }
    // Recomputed on every tick rather than latched, so it stays true until checkDue is cleared.
    result.checkVersion =
        versionCheck.checkDue && m_settings.kontrolovatNovouVerzi != 0 && elapsed > versionCheck.checkDelay;
    return result;
}

std::optional<ConnectionRecord> Stopwatch::StopConnection(std::uint32_t delka)
{
    buttonText = "Start";
    std::optional<ConnectionRecord> record;
    if (m_settings.protokolovat != 0) {
        bool write = true;
        if (m_settings.kratka != 0) {
            m_settings.delka = delka;
            // With `kratka` set, only connections longer than `delka` seconds, measured to the
            // last tick, are logged: with `delka` at 30, a 30 s connection is dropped and a 31 s
            // one kept.
            write = state.lastTick - state.connectionStart > static_cast<std::int64_t>(delka);
        }
        if (write) {
            // The end is lastTick, not the clock, so the record matches the last elapsed time
            // shown.
            record = ConnectionRecord{state.connectionStart,
                                      state.lastTick,
                                      static_cast<int>(m_settings.cenovyProgram),
                                      static_cast<int>(m_settings.internetovyCenovyProgram),
                                      state.holidayFlag,
                                      state.livePrice};
        }
    }
    editsEnabled = true;
    state.running = false;
    return record;
}

} // namespace tarimetr
