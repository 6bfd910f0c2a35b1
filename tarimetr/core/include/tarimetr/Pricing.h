#pragma once

#include <tarimetr/HolidayCalendar.h>
#include <tarimetr/LocalTime.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarimetr {

class YearList;

/// The numbers are also the positions in the band filter of the analysis.
enum class TariffBand : int { Peak = 1, OffPeak = 2, Night = 3 };

/// One piece of a logged connection that lies in one band and is priced at one rate.
struct ConnectionSegment
{
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0; // 1 = Monday ... 7 = Sunday
    TariffBand band = TariffBand::Peak;
    std::uint32_t seconds = 0;
    std::uint32_t price = 0; // haléř
    int program = 0;
    int iProgram = 0;
    bool first = false;
};

/// Price programmes 1..5 (0 only appears in captions) and Internet programmes 0..5.
inline constexpr int kProgramCount = 6;
inline constexpr int kIProgramCount = 6;

/// Name of a price programme; anything outside 1..5 is "Neznámý program".
std::string ProgramName(int program);
/// Name of an Internet programme; anything outside 0..5 is "Neznámý program".
std::string IProgramName(int iProgram);

/// Internet programmes 1..3 have a night band and rates of their own.
inline bool HasNightBand(int iProgram)
{
    return iProgram >= 1 && iProgram <= 3;
}

/// Band of the minute that starts at local time `lt`, for live charging.
TariffBand LiveBand(const LocalDateTime& lt, int iProgram, bool holidayFlag);

/// The rate-table cell in haléř per minute; nothing when the programmes or band have no entry.
std::optional<std::uint32_t> UnitPrice(int iProgram, int program, TariffBand band, bool early);

/// Price of a segment; `budget` is the number of units-1-to-10 the connection has left and is lowered.
std::uint32_t SegmentPrice(TariffBand band, bool first, std::uint32_t seconds, int program, int iProgram,
                           std::uint32_t& budget);

/// Part of the minute straddling a band boundary that lies behind it (gap > 0 seconds before it).
int Overhang(bool first, std::int64_t gap);

/// Cuts one logged connection into band segments and appends them, in time order, to `segments`.
/// A New Year crossing extends `years` when given.
void PriceLoggedConnection(const CalendarDate& date, int startSecond, std::uint32_t duration, int program, int iProgram,
                           std::vector<ConnectionSegment>& segments, YearList* years = nullptr);

/// Text of the tariff button of the main window.
std::string TariffCaption(int program, int iProgram);

} // namespace tarimetr
