#pragma once

#include <pravex/unit4all.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

/// A capture read from another analyzer's file: up to 8 logic channels on lines d0..d7.
struct ImportedCapture
{
    /// Logical order; bit n of a sample is line dn.
    std::vector<std::uint8_t> Samples;
    double SampleRate = 0.0;
    /// The channels' names on d0.. (as many as were taken).
    std::vector<std::string> Names;
};

/// What the user chose where a file leaves a choice.
struct ImportOptions
{
    /// The channels to take (their names or 1-based numbers) when the file has more than 8; empty: all.
    std::vector<std::string> Channels;
    /// Samples a second: a VCD is sampled at this rate instead of its smallest time step; a session
    /// that does not give its rate takes it.
    std::optional<double> Rate;
};

/// The largest file either reader takes into memory.
inline constexpr std::uint64_t kMaxImportFileSize = std::uint64_t{1} << 31;

/// True for the names the readers take: ".sr" (sigrok session) and ".vcd" (Value Change Dump).
bool IsImportedFile(const std::filesystem::path& path);

/// Reads a ".sr" or ".vcd" file; nullopt with a message for the user in *error.
std::optional<ImportedCapture> ImportCapture(const std::filesystem::path& path, const ImportOptions& options,
                                             std::string* error);

/// Puts the capture into the state as a capture file's load does: the buffer sized to it, the
/// samples from slot 1, its rate and names, the data lines. False (the state unchanged) when the
/// buffer cannot be had.
bool TakeImportedCapture(Analyzer& analyzer, const ImportedCapture& capture);

/// Which of the file's channels (indices into `names`) to take: all when there are at most 8 and no
/// choice was made, else the chosen ones. Nullopt with a message in *error that lists the channels.
std::optional<std::vector<std::size_t>> ChooseImportChannels(const std::vector<std::string>& names,
                                                             const std::vector<std::string>& chosen,
                                                             std::string_view displayPath, std::string* error);

/// "Soubor "x" je poškozen: reason."
std::string DamagedImportText(std::string_view displayPath, std::string_view reason);

/// The message for a capture with more samples than the largest buffer.
std::string TooLongImportText(std::string_view displayPath, double samples);

} // namespace pravex
