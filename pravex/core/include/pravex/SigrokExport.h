#pragma once

#include <pravex/unit4all.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// The sample rate as sigrok stores it, a whole number of hertz: the measured rate rounded to the
/// nearest hertz, at least 1 Hz; nullopt when no rate is known (zero, negative or not finite).
std::optional<std::uint64_t> SigrokSampleRate(double sampleRate);

/// The channel names of the exported lines, in bit order (d0..d7, or Err..Busy for the status lines):
/// the channel's name made one token (blanks, control characters and "$" become "_"), the line's name
/// when it has none, made unique by a suffix ("_2", "_3", ...) in line order.
std::vector<std::string> SigrokChannelNames(const TGraph& graph, InputMode lines);

/// The session's "metadata" member: one device, one unit byte a sample, the given rate and names
/// (a backslash in a name doubled, as sigrok's reader wants it).
std::string SigrokMetadata(std::optional<std::uint64_t> sampleRate, const std::vector<std::string>& names);

/// Samples in each "logic-1-N" member.
inline constexpr std::size_t kSigrokChunkSamples = std::size_t{4} << 20;

/// Writes the capture in logical order as a sigrok session (a zip archive of "version", "metadata" and
/// the samples in "logic-1-1", "logic-1-2", ...), one byte a capture sample: the data lines as they
/// are, or the status lines moved down to bits 0..4. The archive is built beside `path` and renamed
/// over it, so a failure leaves no partial file. False with a reason in *error.
bool WriteSigrokSession(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path,
                        std::string* error, std::size_t chunkSamples = kSigrokChunkSamples);

} // namespace pravex
