#pragma once

#include <pravex/ImportedCapture.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pravex {

/// Reads a Value Change Dump's logic wires (any scope, named by the shortest unique suffix of their
/// scope path; each bit of a vector a line of its own, "bus[3]"; "x" and "z" as 0; reals, strings
/// and events passed over with a note), sampled at its smallest time step between changes (finer
/// where changes lie off that step's grid: every change on a sample) or at options.Rate. Two passes
/// over the text: the first finds the sampling and checks the limits, the second fills the samples.
/// Nullopt with a message in *error for a damaged file, one without logic wires, too many wires or
/// more samples than may be taken.
std::optional<ImportedCapture> ReadVcd(std::string_view text, const ImportOptions& options,
                                       std::string_view displayPath, std::string* error);

/// The same for a file, read a block at a time: memory holds the samples, not the file.
std::optional<ImportedCapture> ReadVcdFile(const std::filesystem::path& path, const ImportOptions& options,
                                           std::string_view displayPath, std::string* error);

} // namespace pravex
