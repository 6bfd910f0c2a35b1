#pragma once

#include <pravex/ImportedCapture.h>

#include <optional>
#include <string>
#include <string_view>

namespace pravex {

/// Reads a Value Change Dump's one-bit wires (any scope, "x" and "z" as 0), sampled at its smallest
/// time step between changes (finer where changes lie off that step's grid: every change on a sample)
/// or at options.Rate. Nullopt with a message in *error for a damaged file,
/// one without one-bit wires, too many wires or more samples than the largest buffer.
std::optional<ImportedCapture> ReadVcd(std::string_view text, const ImportOptions& options,
                                       std::string_view displayPath, std::string* error);

} // namespace pravex
