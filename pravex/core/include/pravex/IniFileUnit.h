#pragma once

#include <pravex/unit4all.h>

#include <filesystem>

namespace pravex {

/// "pravex.ini" in the settings folder (WinDir).
std::filesystem::path SettingsFilePath(const AnalyzerState& state);

/// Reads every setting with its default and range rules, colours and names included.
void LoadSettings(Analyzer& analyzer);
/// Writes every setting except the colours and names. Failures are not reported.
void SaveSettings(const Analyzer& analyzer);
/// Reads the background, line colours, names and cursor colour.
void LoadColors(Analyzer& analyzer);
/// Writes the background, line colours, names and cursor colour.
void SaveColors(const Analyzer& analyzer);

} // namespace pravex
