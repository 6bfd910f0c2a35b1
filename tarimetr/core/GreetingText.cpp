/*
 * Picks a Czech greeting for a local date from fixed dates and date ranges, with Easter week
 * worked out from EasterMonday. The checks run in order and the first match wins, so their order
 * settles overlaps. Any other date gets the default greeting.
 */
#include <tarimetr/GreetingText.h>

#include <tarimetr/HolidayCalendar.h>

#include <chrono>

namespace tarimetr {

namespace {

std::chrono::sys_days Day(int year, int month, int day)
{
    // Builds a calendar day so that two dates can be subtracted in whole days.
    return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                 std::chrono::day{static_cast<unsigned>(day)}};
}

// The six days from the Wednesday before Easter to Easter Monday.
bool InEasterWeek(const LocalDateTime& d)
{
    const auto monday = EasterMonday(d.year);
    // Month and day are checked before the chrono conversion, so an invalid date is never
    // subtracted.
    if (!monday || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) {
        return false;
    }
    // In 2024 Easter Monday is 1 April: Wednesday 27 March is 5 days before it and counts, while
    // 26 March is 6 days before it and does not.
    const auto daysBefore = (Day(d.year, monday->month, monday->day) - Day(d.year, d.month, d.day)).count();
    return daysBefore >= 0 && daysBefore <= 5;
}

} // namespace

std::string GreetingText(const LocalDateTime& d)
{
    const auto is = [&d](int month, int day) { return d.month == month && d.day == day; };
    if (is(2, 13)) {
        return "Zítra je Valentýn!";
    }
    if (is(2, 14)) {
        return "Dnes je Valentýn!";
    }
    if (is(3, 12)) {
        return "ČR v NATO (1999)";
    }
    // This check comes before April 1, so in 2024 April 1 gets the Easter greeting.
    if (InEasterWeek(d)) {
        return "Veselé Velikonoce!";
    }
    if (is(4, 1)) {
        return "Dnes nepočítám:-) Apríl...";
    }
    // Days 8 to 14 with weekday 7 give the second such weekday in May; this check comes before May
    // 8, so a May 8 on that weekday gets this greeting.
    if (d.month == 5 && d.day >= 8 && d.day <= 14 && d.weekday == 7) {
        return "Den matek";
    }
    if (is(5, 1)) {
        return "Nepracuji:-) Svátek práce";
    }
    if (is(5, 5)) {
        return "Květnové povstání (1945)";
    }
    if (is(5, 8)) {
        return "Den osvobození (1945)";
    }
    if (is(7, 5)) {
        return "Cyril a Metoděj";
    }
    if (is(7, 6)) {
        return "mistr Jan Hus";
    }
    if (is(9, 28)) {
        return "Den české státnosti";
    }
    if (is(10, 28)) {
        return "Vznik ČSR (1918)";
    }
    if (is(11, 17)) {
        return "Den boje za demokracii";
    }
    if (d.month == 12 && d.day >= 19 && d.day <= 26) {
        return "Příjemné Vánoce!";
    }
    // This range crosses the year end, from 27 December to 5 January.
    if ((d.month == 12 && d.day >= 27) || (d.month == 1 && d.day <= 5)) {
        return "Šťastný nový rok!";
    }
    return "Přeji pěkný den!";
}

} // namespace tarimetr
