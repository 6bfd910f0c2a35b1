/*
 * Converts between seconds since the epoch and local calendar time through the C library, and
 * reads the system clock.
 */
#include <tarimetr/LocalTime.h>

#include <ctime>

namespace tarimetr {

LocalDateTime LocalTimeOf(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    LocalDateTime lt;
    // On failure every field of lt keeps its default.
    if (localtime_r(&tt, &tm) == nullptr) {
        return lt;
    }
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    // Sunday, 0 in tm, becomes 7, so weekdays run from Monday 1 to Sunday 7.
    lt.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    return lt;
}

std::optional<std::int64_t> MomentOfLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime moves a time in a gap to a real one: a changed field tells that it did.
    if (t == static_cast<std::time_t>(-1) || tm.tm_hour != hour || tm.tm_min != minute || tm.tm_mday != day) {
        // A day past its month's end fails too: 31 April normalises to 1 May, and tm_mday no
        // longer matches.
        return std::nullopt;
    }
    return static_cast<std::int64_t>(t);
}

std::int64_t SystemClock::Now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace tarimetr
