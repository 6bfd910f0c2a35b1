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
    /// Logical order; bit n of a sample is line dn. Empty when only the header was asked for. The
    /// readers reserve kBufferMargin bytes beyond, so that the state can take the block as it is.
    std::vector<std::uint8_t> Samples;
    /// The samples the file holds (also when only the header was read).
    std::uint64_t SampleCount = 0;
    double SampleRate = 0.0;
    /// The channels' names on d0.. (as many as were taken).
    std::vector<std::string> Names;
    /// What the reader passed over and the user may want to know (one sentence each).
    std::vector<std::string> Notes;
};

/// What the user chose where a file leaves a choice.
struct ImportOptions
{
    /// The channels to take (their names or 1-based numbers) when the file has more than 8; empty: all.
    std::vector<std::string> Channels;
    /// Samples a second: a VCD is sampled at this rate instead of its smallest time step; a session
    /// that does not give its rate takes it.
    std::optional<double> Rate;
    /// The most samples taken; 0: as many as the machine's free memory allows (ImportSampleLimit).
    std::uint64_t MaxSamples = 0;
    /// Reads what the header says (names, rate, count) and leaves the samples packed.
    bool HeaderOnly = false;
};

/// The most samples an import may take here: half the memory the system can still give (the
/// display, measuring and decoding want room of their own), at most kMaxImportSamples;
/// options.MaxSamples when set.
std::uint64_t ImportSampleLimit(const ImportOptions& options);

/// True for the names the readers take: ".sr" (sigrok session) and ".vcd" (Value Change Dump).
bool IsImportedFile(const std::filesystem::path& path);

/// Reads a ".sr" or ".vcd" file; nullopt with a message for the user in *error.
std::optional<ImportedCapture> ImportCapture(const std::filesystem::path& path, const ImportOptions& options,
                                             std::string* error);

/// Puts the capture into the state as a capture file's load does: the buffer is the capture's own
/// block (no copy), the samples from slot 1, its rate and names, the data lines. False (the state
/// unchanged) when the buffer cannot be had.
bool TakeImportedCapture(Analyzer& analyzer, ImportedCapture&& capture);
bool TakeImportedCapture(Analyzer& analyzer, const ImportedCapture& capture);

/// What a header-only import tells: the size, rate, names and lines, without samples.
void TakeImportedHeader(Analyzer& analyzer, const ImportedCapture& capture);

/// Which of the file's channels (indices into `names`) to take: all when there are at most 8 and no
/// choice was made, else the chosen ones (by name, by `fullNames` when given, or by number). Nullopt
/// with a message in *error that lists the channels (the first ones, when there are many).
std::optional<std::vector<std::size_t>> ChooseImportChannels(const std::vector<std::string>& names,
                                                             const std::vector<std::string>& chosen,
                                                             std::string_view displayPath, std::string* error,
                                                             const std::vector<std::string>* fullNames = nullptr);

/// "Soubor "x" je poškozen: reason."
std::string DamagedImportText(std::string_view displayPath, std::string_view reason);

/// "Soubor "x" nelze přečíst: reason of errno."
std::string UnreadableImportText(std::string_view displayPath, int errorNumber);

/// The message for a capture with more samples than may be taken (`limit`).
std::string TooLongImportText(std::string_view displayPath, double samples, std::uint64_t limit);

} // namespace pravex
