/*
 * Formats times, prices and dates as fixed-width text for the live meter and the analysis. Prices
 * arrive in haléř and are split into crowns and two-digit haléř, so 505 shows as "  5,05". The
 * widths only pad; larger values simply grow longer.
 */
#include <tarimetr/ReadOuts.h>

#include <cstdio>

namespace tarimetr {

namespace {

// Only the last two digits are shown, so every caller here passes a value already reduced below
// 100.
std::string TwoDigits(std::uint64_t v)
{
    char buf[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), '\0'};
    return buf;
}

std::string RightAligned(std::uint64_t v, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*llu", width, static_cast<unsigned long long>(v));
    return buf;
}

} // namespace

std::string ElapsedText(std::int64_t seconds)
{
    // Negative spans show as 0:00:00, and the hours have no upper bound.
    const std::uint64_t s = seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
    return std::to_string(s / 3600) + ":" + TwoDigits(s / 60 % 60) + ":" + TwoDigits(s % 60);
}

std::string CountdownText(std::int64_t seconds)
{
    // A stalled tick can see the charge time already behind it; show 0 rather than garbage.
    const std::uint64_t s = seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
    const std::uint64_t minutes = s / 60;
    return RightAligned(minutes, 2) + ":" + TwoDigits(s % 60);
}

std::string LivePriceText(std::uint32_t hal)
{
    return RightAligned(hal / 100, 3) + "," + TwoDigits(hal % 100);
}

std::string AnalysisPriceText(std::uint64_t hal)
{
    return RightAligned(hal / 100, 4) + "," + TwoDigits(hal % 100) + " Kč";
}

std::string AnalysisTimeText(std::uint64_t seconds)
{
    // Example: 3725 s shows as "   1:02:05".
    return RightAligned(seconds / 3600, 4) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

std::string TimeOfDayText(const LocalDateTime& t)
{
    char text[48];
    // The hour is not padded, while minutes and seconds are.
    std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

std::string DateText(int year, int month, int day)
{
    return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
}

} // namespace tarimetr
