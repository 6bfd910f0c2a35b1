#pragma once

#include <pravex/ImportedCapture.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pravex {

/// Reads a sigrok session (a zip archive of "metadata" and the "logic-1-N" chunks) held in `bytes`:
/// its logic channels (unit size 1 to 8 bytes a sample; channels declared beyond the unit's bits are left out with a
/// note), names and rate. Nullopt with a message in
/// *error for a damaged archive, a session without logic channels, too many samples or channels.
std::optional<ImportedCapture> ReadSigrokSession(std::string_view bytes, const ImportOptions& options,
                                                 std::string_view displayPath, std::string* error);

/// The same for a session on disk, unpacked a block at a time (memory holds the samples, not the file).
std::optional<ImportedCapture> ReadSigrokSessionFile(const std::filesystem::path& path, const ImportOptions& options,
                                                     std::string_view displayPath, std::string* error);

} // namespace pravex
