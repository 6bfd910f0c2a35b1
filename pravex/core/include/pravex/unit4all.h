#pragma once

#include <pravex/DecoderRequest.h>

#include <portio/PortAddress.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

/// A colour: 0x00BBGGRR for a plain colour, 0x80000000 + index for a system colour.
using TColor = std::uint32_t;

enum class InputMode : std::uint8_t {
    StatusLines = 1,
    DataLines = 2,
};

using portio::kLpt1Base;
using portio::kLpt2Base;
inline constexpr std::int32_t kDefaultBufferSize = 1000000;
inline constexpr std::int32_t kMinBufferSize = 100000;
inline constexpr std::int32_t kMaxBufferSize = 10000000;
/// The most samples a capture read from another analyzer's file holds (the buffer's size is 32 bits).
inline constexpr std::uint64_t kMaxImportSamples = 2000000000;
/// The most decoders one stack may hold.
inline constexpr std::int32_t kMaxStackedDecoders = 16;
/// Bytes past the last sample that no sample occupies.
inline constexpr std::size_t kBufferMargin = 100;

/// One channel of the plot. Top, HighY and LowY are recomputed by the renderer on every paint.
struct TChannel
{
    std::int32_t Top = 0;
    std::int32_t HighY = 0;
    std::int32_t LowY = 0;
    std::string Name; // UTF-8
    TColor Color = 0xFF0000;
};

struct TGraph
{
    TColor Background = 0xFFFFFF;
    std::array<TChannel, 8> Lines;
};

/// Everything kept in "pravex.ini" except the colours and names (those live in the state's Graph).
struct AnalyzerSettings
{
    std::uint16_t PortBase = kLpt1Base;
    InputMode Input = InputMode::StatusLines;
    std::int32_t SampleDelay = 0;
    std::int32_t BufferSize = kDefaultBufferSize;
    double ShiftStep = 0.1;
    std::int32_t DrawMultiply = 3;
    std::int32_t TimeMarks = 10;
    bool ShowProgress = false;
    std::int32_t WindowWidth = 500;
    std::int32_t WindowHeight = 300;
    std::int32_t WindowLeft = 0;
    std::int32_t WindowTop = 0;
    bool TriggerEnabled = false;
    std::uint8_t TriggerSource = 7;
    bool TriggerFall = true;
    bool TriggerRise = false;
    std::int32_t PreTrigger = 5;
    std::int32_t TimeOut = 15;
    /// Port backend selector ("auto", "sim", "script:FILE", "ppdev[:DEVICE]", "direct").
    std::string PortDevice = "auto";
    /// The decoder stack applied to every capture, bottom first; empty: no decoding.
    std::vector<DecoderRequest> Decoders;
    // What the window shows beside the traces (the "Zobrazení" menu).
    /// "Zobrazit všechny změny": a column covering several samples in which a line changes gets a
    /// full-height mark, so no change falls between the picked samples.
    bool ShowAllChanges = false;
    /// The overview strip under the plot ("Přehled záznamu").
    bool ShowOverview = false;
    /// The "Měření" panel beside the window.
    bool ShowMeasure = false;
};

struct AnalyzerState
{
    /// BufferSize + kBufferMargin bytes; bit n of a sample is line dn.
    std::vector<std::uint8_t> SampleBuffer;
    /// 1-based physical index of logical sample 1.
    std::int32_t RingStart = 1;
    /// Samples per second; 0 until the first measurement.
    double SampleRate = 0.0;
    /// The lines the capture held were sampled from; nullopt for a file that does not say.
    std::optional<InputMode> CaptureLines;
    /// Counts the changes of the samples held (a capture, a file read, a new buffer), so that what is
    /// computed from them once knows when to compute again.
    std::uint64_t CaptureSerial = 0;
    /// CaptureSerial of a capture read from a file that records its lines (another analyzer's, or a .pvx
    /// with a line mode; 0: none): it is shown with CaptureLines until the samples change again.
    std::uint64_t ImportedSerial = 0;
    TGraph Graph;
    TColor CursorColor = 0x0000FF;
    std::filesystem::path WinDir;
    /// The settings file when it is not WinDir/"pravex.ini" (a command-line choice).
    std::filesystem::path SettingsFile;
    std::int32_t ViewFirst = 1;
    std::int32_t ViewLast = kDefaultBufferSize;
    double Zoom = 1.0;
    std::int32_t PlotRight = 0;
};

/// The analyzer's settings and run-time state, owned by the main window and passed by reference.
struct Analyzer
{
    AnalyzerSettings Settings;
    AnalyzerState State;
};

/// Rounds to the nearest integer, halves to the even neighbour; saturates, NaN gives 0.
std::int64_t RoundHalfEven(double value);
/// RoundHalfEven narrowed (saturating) to 32 bits.
std::int32_t RoundToInt32(double value);

/// 1-based physical index of 1-based logical sample k (k in 1..bufferSize, ringStart in 1..bufferSize).
inline std::int64_t PhysicalIndex(std::int64_t k, std::int64_t ringStart, std::int64_t bufferSize)
{
    std::int64_t p = k + ringStart - 1;
    if (p > bufferSize)
        p -= bufferSize;
    return p;
}

/// Resizes SampleBuffer to BufferSize + kBufferMargin bytes, keeping the content that fits. On failure the
/// buffer stays as it was, BufferSize is set back to the size it describes, and the result is false.
bool ResizeSampleBuffer(Analyzer& analyzer);

/// The byte of logical sample k, or nullopt when k lies outside 1..BufferSize.
std::optional<std::uint8_t> LogicalSample(const Analyzer& analyzer, std::int64_t k);

/// The value in a right-aligned field of 10 with `decimals` decimals, "." as the point, then trimmed:
/// leading blanks, trailing zeros of the fraction and a trailing point go.
std::string FormatReal(double value, int decimals);

/// Pixel column of a (fractional) logical sample position in the current view.
std::int32_t SampleToX(const AnalyzerState& state, double position);
/// Logical sample under pixel column x in the current view.
std::int32_t XToSample(const AnalyzerState& state, std::int32_t x);

inline bool BitSet(std::uint8_t value, int n)
{
    return ((value >> n) & 1u) != 0;
}

/// The colour of a toolkit identifier ("clRed"), or nullopt.
std::optional<TColor> ColorFromIdentifier(std::string_view identifier);
/// The identifier of a colour, or nullopt when it has none.
std::optional<std::string_view> IdentifierFromColor(TColor color);
/// Identifier, else the text as an integer (decimal or "$" hexadecimal), else the default identifier's colour.
TColor ColorFromText(std::string_view text, std::string_view defaultIdentifier);
/// Identifier, else "$" and eight upper-case hexadecimal digits.
std::string ColorToText(TColor color);

/// Names of the status lines at bits 3..7 ("Err", "Sel", "PE", "ACK", "Busy"); empty for bits 0..2.
std::string_view StatusLineName(int bit);
/// "d0".."d7".
std::string DataLineName(int bit);

} // namespace pravex
