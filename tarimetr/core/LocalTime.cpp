#include "LocalTime.h"

#include <ctime>

namespace tarimetr {

LocalDateTime LocalTimeOf(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    LocalDateTime lt;
    if (localtime_r(&tt, &tm) == nullptr) {
        return lt;
    }
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    return lt;
}

std::int64_t SystemClock::Now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace tarimetr
