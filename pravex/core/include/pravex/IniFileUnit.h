#pragma once

#include <pravex/unit4all.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// "pravex.ini" in the settings folder (WinDir).
std::filesystem::path SettingsFilePath(const AnalyzerState& state);

/// Reads every setting with its default and range rules, colours and names included.
void LoadSettings(Analyzer& analyzer);
/// Writes every setting except the colours and names, in one rewrite of the file (none when nothing
/// changed). Failures are not reported.
void SaveSettings(const Analyzer& analyzer);
/// What to tell the user when a settings file is there but is not used (too large, not a regular
/// file, unreadable): its settings are neither loaded nor saved. Nothing for a missing or usable file.
std::optional<std::string> SettingsFileProblem(const AnalyzerState& state);
/// The decoder stack of section "decoders" ("count", then "decoder0".. as "uart:rx=d0:baudrate=9600").
/// A missing, out-of-range or garbled key gives no stack at all rather than part of one.
std::vector<DecoderRequest> LoadDecoderSetup(const AnalyzerState& state);
/// Why LoadDecoderSetup gave no stack although the file keeps one (a count out of range or not a number,
/// a garbled entry); nullopt when it read what is there.
std::optional<std::string> DecoderSetupProblem(const AnalyzerState& state);
/// Writes the decoder stack and removes the keys of a longer one written before.
void SaveDecoderSetup(const AnalyzerState& state, const std::vector<DecoderRequest>& stack);
/// Reads the background, line colours, names and cursor colour.
void LoadColors(Analyzer& analyzer);
/// Writes the background, line colours, names and cursor colour.
void SaveColors(const Analyzer& analyzer);

} // namespace pravex
