#pragma once

#include <optional>

namespace tarimetr {

/// A calendar date with its weekday (1 = Monday ... 7 = Sunday).
struct CalendarDate
{
    int year = 2002;
    int month = 1;
    int day = 1;
    int weekday = 2;
};

struct MonthDay
{
    int month = 0;
    int day = 0;
};

/// Gregorian leap-year rule.
bool IsLeapYear(int year);

/// Easter Monday by the anonymous Gregorian computus; defined from 2002 on.
std::optional<MonthDay> EasterMonday(int year);

/// Czech public holidays, Easter Sunday and Monday included (from 2002 on).
bool IsHoliday(int year, int month, int day);

/// The day after `date`, weekday advanced (Sunday to Monday).
CalendarDate NextDay(const CalendarDate& date);

} // namespace tarimetr
