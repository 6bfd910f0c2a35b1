#pragma once

#include <pravex/unit4all.h>

#include <filesystem>
#include <string>

namespace pravex {

/// Writes the capture as a sigrok session when the name ends in ".sr", else as a Value Change Dump.
/// False with a reason in *error.
bool ExportCapture(const Analyzer& analyzer, InputMode lines, const std::filesystem::path& path, std::string* error);

/// The lines an export from the window holds: those the capture was sampled from, else (a file that
/// does not say) the lines the window shows.
InputMode ExportLines(const Analyzer& analyzer);

} // namespace pravex
