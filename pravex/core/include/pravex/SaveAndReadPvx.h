#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/unit4all.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>

namespace pravex {

inline constexpr std::size_t kPvxHeaderSize = 200;
inline constexpr std::size_t kPvxRecordSize = 5;
/// Offset of the header's spare bytes; a rate too large for the 32-bit field is kept there as text.
inline constexpr std::size_t kPvxSpareOffset = 130;
inline constexpr std::size_t kPvxSpareSize = 69;

enum class ReadResult {
    Missing,  // no such file: nothing happens
    Damaged,  // "... je poškozen!" shown
    Foreign,  // "... není souborem programu Pravex!!!" shown
    NoMemory, // the buffer for the file's size could not be had
    IoError,  // the platform's read error shown
    Loaded,
};

/// How ReadCapture meets the rest of the program.
struct ReadCaptureContext
{
    AnalyzerPrompts& Prompts;
    /// Take differing colours and names without asking (the program was started with a file argument).
    bool TakeColorsWithoutAsking = false;
    /// Resizes the buffer to Settings.BufferSize; false when that failed (the size then describes the block held).
    std::function<bool()> AllocMemory;
};

/// Writes the capture (slot order, run-length coded) and the display settings. False after an
/// input/output error, which is shown; the file is written beside the target and renamed over it,
/// so a failed save leaves the previous file as it was.
bool WriteCapture(const Analyzer& analyzer, const std::filesystem::path& path, AnalyzerPrompts& prompts);

/// Reads a capture file into the state. A refused file changes nothing.
ReadResult ReadCapture(Analyzer& analyzer, const std::filesystem::path& path, ReadCaptureContext& context);

/// ReadCapture on bytes already open; `displayPath` names the file in messages, `length` is its size.
ReadResult ReadCaptureStream(Analyzer& analyzer, std::istream& in, std::uint64_t length, const std::string& displayPath,
                             ReadCaptureContext& context);

/// The 200-byte header of the current state.
std::string BuildPvxHeader(const Analyzer& analyzer);

} // namespace pravex
