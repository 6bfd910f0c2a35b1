/*
 * Answers whether a calendar day is a holiday and steps a date forward by one day. IsHoliday
 * checks a fixed table of month and day pairs first, then Easter Sunday and Monday. EasterMonday
 * computes those from the year and gives nothing for years before 2002, so such years know only
 * the fixed days. NextDay carries the weekday (1 to 7) along and uses IsLeapYear to end February.
 */
#include <tarimetr/HolidayCalendar.h>

namespace tarimetr {

bool IsLeapYear(int year)
{
    // Gregorian rule: 1900 is not leap (divisible by 100, not by 400), while 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<MonthDay> EasterMonday(int year)
{
    if (year < 2002) {
        return std::nullopt;
    }
    // Meeus/Jones/Butcher.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int sunday = (h + l - 7 * m + 114) % 31 + 1;
    // Easter Sunday falls on 22 March .. 25 April, so Monday never leaves its month
    // except 31 March -> 1 April.
    if (month == 3 && sunday == 31) {
        return MonthDay{4, 1};
    }
    return MonthDay{month, sunday + 1};
}

bool IsHoliday(int year, int month, int day)
{
    struct Fixed
    {
        int month;
        int day;
    };
    static constexpr Fixed kFixed[] = {{1, 1},   {5, 1},   {5, 8},   {7, 5},   {7, 6},  {9, 28},
                                       {10, 28}, {11, 17}, {12, 24}, {12, 25}, {12, 26}};
    for (const Fixed& f : kFixed) {
        if (f.month == month && f.day == day) {
            return true;
        }
    }
    if (const auto monday = EasterMonday(year)) {
        if (monday->month == month && monday->day == day) {
            return true;
        }
        // Easter Sunday is the day before.
        const MonthDay sunday = monday->day == 1 ? MonthDay{3, 31} : MonthDay{monday->month, monday->day - 1};
        if (sunday.month == month && sunday.day == day) {
            return true;
        }
    }
    return false;
}

CalendarDate NextDay(const CalendarDate& date)
{
    CalendarDate next = date;
    // Any weekday of 7 or more wraps to 1.
    next.weekday = date.weekday >= 7 ? 1 : date.weekday + 1;
    const bool shortMonth = date.month == 4 || date.month == 6 || date.month == 9 || date.month == 11;
    if (date.month == 12 && date.day == 31) {
        next.year = date.year + 1;
        next.month = 1;
        next.day = 1;
    } else if (date.day >= 31 || (shortMonth && date.day == 30) || (date.month == 2 && date.day == 29) ||
               (date.month == 2 && date.day == 28 && !IsLeapYear(date.year))) {
        // Example: 28 February of a non-leap year and 30 April both go to day 1 of the next month.
        next.month = date.month + 1;
        next.day = 1;
    } else {
        next.day = date.day + 1;
    }
    return next;
}

} // namespace tarimetr
