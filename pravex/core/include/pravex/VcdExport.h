#pragma once

#include <pravex/unit4all.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace pravex {

/// The VCD time unit chosen for a sample rate, and where sample k lies in it.
struct VcdTimescale
{
    std::string Unit;      // "1 us", "100 ns", ...
    double UnitSeconds;    // the unit in seconds
    double UnitsPerSample; // sample period in units
    bool Exact;            // the period is a whole number of units
    std::int64_t TimeOf(std::int64_t sample) const;
};

/// Readers of a VCD make one sample per time unit, so a period takes at most this many units.
inline constexpr double kMaxUnitsPerSample = 1000.0;

/// The coarsest unit in which the sample period is a whole number of at most kMaxUnitsPerSample
/// units; when there is none, the coarsest unit giving 100 to 1000 units a sample (times then within
/// 0.5 % of a period). Either way the time of the end of `samples` samples fits a signed 64-bit
/// timestamp.
VcdTimescale ChooseVcdTimescale(double sampleRate, std::int64_t samples = kMaxBufferSize);

/// Writes the capture in logical order as a Value Change Dump: one wire per shown line (d0..d7 for
/// the data lines, Err..Busy for the status lines), named by the channel's name in printable ASCII
/// (unique; the name itself in a "$comment" where it differs) or the line's name,
/// ending with a timestamp at the end of the capture. False with a reason in *error.
bool WriteVcd(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error);

} // namespace pravex
