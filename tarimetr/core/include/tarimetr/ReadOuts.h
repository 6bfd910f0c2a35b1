#pragma once

#include <tarimetr/LocalTime.h>

#include <cstdint>
#include <string>

namespace tarimetr {

/// Elapsed time, template "0:00:00"; ten hours and more are shown in full ("12:00:00").
std::string ElapsedText(std::int64_t seconds);

/// Time to the next charge, template " 0:00" (a blank instead of a leading zero).
std::string CountdownText(std::int64_t seconds);

/// Live price without the currency, template "  0,00"; 1000 Kč and more are shown in full.
std::string LivePriceText(std::uint32_t hal);

/// Analysis total price, template "   0,00 Kč"; crowns widen past four places when needed.
std::string AnalysisPriceText(std::uint64_t hal);

/// Analysis total time, template "   0:00:00"; hours widen past four places when needed.
std::string AnalysisTimeText(std::uint64_t seconds);

/// A time of day as "9:05:00", for messages.
std::string TimeOfDayText(const LocalDateTime& t);

/// A date as "2.3.2026", for messages and exports.
std::string DateText(int year, int month, int day);

} // namespace tarimetr
