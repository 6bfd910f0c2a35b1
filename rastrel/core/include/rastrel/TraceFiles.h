#pragma once

#include <rastrel/TracerState.h>

#include <array>
#include <cstdint>
#include <string>

namespace rastrel {

/// Name of the statistics file, written to the current working folder.
inline constexpr const char* StatsFileName = "stat.txt";

/// Writes the 32767 raw sample bytes (an rsq file: no header). On failure returns false and puts a
/// message naming the file and the reason into `error`.
bool SaveTrace(const std::string& path, const TraceBufferType& buffer, std::string& error);

/// Reads up to 32767 bytes into the start of the buffer; a shorter file replaces only the samples
/// it holds, a longer one is read only up to its first 32767 bytes.
bool LoadTrace(const std::string& path, TraceBufferType& buffer, std::string& error);

using ChangeCounts = std::array<std::int32_t, 8>;

/// Per bit, the sample indexes i from mark1 to mark2 (both included) at which bit n of sample i
/// differs from sample i + 1. Only pairs inside the buffer count, so an unset mark (-1) or a mark2
/// at the last sample cannot reach outside it; mark1 after mark2 counts nothing.
ChangeCounts CountChanges(const TraceBufferType& buffer, std::int32_t mark1, std::int32_t mark2);

/// The eight lines "Ch[n]: k Changes", bit 0 first.
std::string FormatStats(const ChangeCounts& counts);

/// Counts between the marks and writes them to `path` (normally "stat.txt"), overwriting it.
bool WriteStats(const std::string& path, const TraceBufferType& buffer, std::int32_t mark1, std::int32_t mark2,
                std::string& error);

} // namespace rastrel
