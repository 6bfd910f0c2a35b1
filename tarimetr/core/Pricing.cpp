/*
 * Names the tariff programmes and prices connections in haléř. LiveBand picks the band for a
 * running meter from the hour, the weekday and the holiday flag. PriceLoggedConnection cuts a
 * logged connection into segments at band changes and day ends, and prices each one through
 * SegmentPrice. RateRowFor and RateFor map a programme pair to a row of per-minute rates, and
 * SegmentPrice spends a budget of ten early-rate units shared by all segments of one connection.
 */
#include <tarimetr/Pricing.h>

#include <tarimetr/YearList.h>

#include <algorithm>

namespace tarimetr {

namespace {

constexpr const char* kProgramNames[kProgramCount] = {"Neznámý program", "Mini",    "Standard", "Maxi",
                                                      "Maxi plus",       "Internet"};
constexpr const char* kIProgramNames[kIProgramCount] = {"Žádný i-program", "NONSTOP", "NIGHT",
                                                        "OFFICE",          "SURF",    "OFFICE GL"};

struct Rate
{
    std::uint32_t early;
    std::uint32_t later;
};

struct RateRow
{
    Rate peak;
    Rate offPeak;
    std::optional<Rate> night;
};

// Haléř per minute: units 1 to 10 of a connection / units 11 and later.
constexpr RateRow kNonstop{{135, 60}, {53, 20}, Rate{50, 15}};
constexpr RateRow kNight{{160, 95}, {55, 25}, Rate{50, 15}};
constexpr RateRow kOffice{{135, 55}, {55, 25}, Rate{55, 25}};
constexpr RateRow kMini{{200, 115}, {80, 35}, std::nullopt};
constexpr RateRow kStandard{{140, 80}, {55, 25}, std::nullopt};
constexpr RateRow kMaxiPlus{{140, 75}, {55, 23}, std::nullopt};

// The i-programme decides first: values 1 to 3 have their own rows, while 0, 4 and 5 fall back to
// the base programme, where 2 and 3 share a row and so do 4 and 5. Any other value yields null.
const RateRow* RateRowFor(int iProgram, int program)
{
    switch (iProgram) {
    case 1:
        return &kNonstop;
    case 2:
        return &kNight;
    case 3:
        return &kOffice;
    case 0:
    case 4:
    case 5:
        switch (program) {
        case 1:
            return &kMini;
        case 2:
        case 3:
            return &kStandard;
        case 4:
        case 5:
            return &kMaxiPlus;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// Nothing comes back for an unknown pair, or for the night band of a row that has no night rate.
std::optional<Rate> RateFor(int iProgram, int program, TariffBand band)
{
    const RateRow* row = RateRowFor(iProgram, program);
    if (row == nullptr) {
        return std::nullopt;
    }
    switch (band) {
    case TariffBand::Peak:
        return row->peak;
    case TariffBand::OffPeak:
        return row->offPeak;
    case TariffBand::Night:
        return row->night;
    }
    return std::nullopt;
}

} // namespace

std::string ProgramName(int program)
{
    if (program < 1 || program >= kProgramCount) {
        return kProgramNames[0];
    }
    return kProgramNames[program];
}

std::string IProgramName(int iProgram)
{
    if (iProgram < 0 || iProgram >= kIProgramCount) {
        return kProgramNames[0];
    }
    return kIProgramNames[iProgram];
}

TariffBand LiveBand(const LocalDateTime& lt, int iProgram, bool holidayFlag)
{
    // Night, from 22:00 to 5:00, wins over weekends and holidays. Weekday 6 or 7, or a holiday, is
    // off-peak all day, and a working day is peak only from 6:00 to 18:00.
    if (HasNightBand(iProgram) && (lt.hour >= 22 || lt.hour < 5)) {
        return TariffBand::Night;
    }
    if (holidayFlag || lt.weekday == 6 || lt.weekday == 7) {
        return TariffBand::OffPeak;
    }
    if (lt.hour >= 6 && lt.hour < 18) {
        return TariffBand::Peak;
    }
    return TariffBand::OffPeak;
}

std::optional<std::uint32_t> UnitPrice(int iProgram, int program, TariffBand band, bool early)
{
    const auto rate = RateFor(iProgram, program, band);
    if (!rate) {
        return std::nullopt;
    }
    return early ? rate->early : rate->later;
}

// A first segment shorter than a minute is priced as a full minute, so it costs two units.
std::uint32_t SegmentPrice(TariffBand band, bool first, std::uint32_t seconds, int program, int iProgram,
                           std::uint32_t& budget)
{
    if (first && seconds < 60) {
        seconds = 60;
    }
    // A minute counts as started at its first second: 60 s are two units, 119 s too.
    const std::uint32_t n = seconds / 60 + 1;
    // Example: a first segment of 150 s at peak on the Standard row with a full budget gives n =
    // 3, all three units early, 3 × 140 = 420 haléř, and the budget drops to 7.
    const std::uint32_t k = std::min(n, budget);
    budget -= k;
    const auto rate = RateFor(iProgram, program, band);
    if (!rate) {
        return 0;
    }
    return k * rate->early + (n - k) * rate->later;
}

int Overhang(bool first, std::int64_t gap)
{
    // Gives the seconds from the boundary to the end of the minute running there; a first segment
    // shorter than a minute gets two minutes. A gap of 90 s gives 30, so the segment is 120 s
    // long. A gap of 120 s gives 60, because second 120 already starts a third minute.
    const int minute = (first && gap < 60) ? 120 : 60;
    return minute - static_cast<int>(gap % 60);
}

void PriceLoggedConnection(const CalendarDate& date, int startSecond, std::uint32_t duration, int program, int iProgram,
                           std::vector<ConnectionSegment>& segments, YearList* years)
{
    // The early-rate units left for the whole connection, spent across all its segments.
    std::uint32_t budget = 10;
    bool first = true;
    CalendarDate day = date;
    std::int64_t h = startSecond;
    std::int64_t o = duration;
    const bool night = HasNightBand(iProgram);

    for (;;) {
        const bool workday = day.weekday >= 1 && day.weekday <= 5 && !IsHoliday(day.year, day.month, day.day);
        TariffBand band;
        std::int64_t boundary;
        // h is the second of the day. The bounds are 5:00 (18000), 22:00 (79200), 6:00 (21600) and
        // 18:00 (64800), and 86400 is the end of the day.
        if (night && h < 18000) {
            band = TariffBand::Night;
            boundary = 18000;
        } else if (night && h >= 79200) {
            band = TariffBand::Night;
            boundary = 86400;
        } else if (workday && h < 21600) {
            band = TariffBand::OffPeak;
            boundary = 21600;
        } else if (workday && h < 64800) {
            band = TariffBand::Peak;
            boundary = 64800;
        } else {
            band = TariffBand::OffPeak;
            boundary = night ? 79200 : 86400;
        }

        ConnectionSegment seg;
        seg.year = day.year;
        seg.month = day.month;
        seg.day = day.day;
        seg.weekday = day.weekday;
        seg.band = band;
        seg.program = program;
        seg.iProgram = iProgram;
        seg.first = first;

        // The connection ends inside this band, so the rest of it is one last segment.
        if (h + o < boundary) {
            seg.seconds = static_cast<std::uint32_t>(o);
            seg.price = SegmentPrice(band, first, seg.seconds, program, iProgram, budget);
            segments.push_back(seg);
            return;
        }
        const std::int64_t v = Overhang(first, boundary - h);
        // It ends within the minute that was running at the boundary, and that minute is still
        // charged in this band.
        if (h + o < boundary + v) {
            seg.seconds = static_cast<std::uint32_t>(o);
            seg.price = SegmentPrice(band, first, seg.seconds, program, iProgram, budget);
            segments.push_back(seg);
            return;
        }
        // A whole number of minutes: pricing seconds - 1 counts exactly seconds / 60 units.
        const std::int64_t length = boundary - h + v;
        seg.seconds = static_cast<std::uint32_t>(length);
        seg.price = SegmentPrice(band, first, seg.seconds - 1, program, iProgram, budget);
        segments.push_back(seg);

        // The next segment starts where the last whole minute ended, which can lie past the
        // boundary.
        o -= length;
        h += length;
        first = false;
        // Only a segment that reaches midnight moves on to the next day, and h keeps the overhang
        // past midnight. The year list is extended only when a caller passes one.
        if (boundary == 86400) {
            h -= 86400;
            day = NextDay(day);
            if (years != nullptr && day.month == 1 && day.day == 1) {
                years->ExtendYearList(day.year);
            }
        }
    }
}

std::string TariffCaption(int program, int iProgram)
{
    if (iProgram == 0) {
        return "Tarif: " + ProgramName(program);
    }
    return ProgramName(program) + " / " + IProgramName(iProgram);
}

} // namespace tarimetr
