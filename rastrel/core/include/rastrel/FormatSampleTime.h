#pragma once

#include <cstdint>
#include <string>

namespace rastrel {

/// Port reads one sample costs: the stored read plus the P discarded ones (none when P <= 0).
std::int64_t ReadsPerSample(std::int32_t samplePeriod);

/// The time of n samples as "%2.2f %s" with the unit us, ms or s; a value of exactly 1000 stays in
/// the smaller unit.
std::string FormatSampleTime(std::int32_t n, double readTimeUs, std::int32_t samplePeriod);

} // namespace rastrel
