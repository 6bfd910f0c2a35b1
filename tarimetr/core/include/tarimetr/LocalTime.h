#pragma once

#include <cstdint>
#include <optional>

namespace tarimetr {

/// A moment split by local time. weekday: 1 = Monday ... 7 = Sunday.
struct LocalDateTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int weekday = 4;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// Splits seconds since the epoch by the process's local time zone (TZ).
/// Times are kept in 64 bits inside the program; only the stored formats hold 32.
LocalDateTime LocalTimeOf(std::int64_t t);

/// The moment of a local wall-clock time; nullopt when that time does not exist in the local
/// zone (a daylight-saving gap) or cannot be represented.
std::optional<std::int64_t> MomentOfLocalTime(int year, int month, int day, int hour, int minute, int second);

inline int SecondOfDay(const LocalDateTime& lt)
{
    return lt.hour * 3600 + lt.minute * 60 + lt.second;
}

/// Gives "now"; tests move it by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::int64_t Now() const = 0;
};

class SystemClock : public Clock
{
public:
    std::int64_t Now() const override;
};

} // namespace tarimetr
