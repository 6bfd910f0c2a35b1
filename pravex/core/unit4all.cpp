/*
 * Holds the analyzer's shared helpers: saturating half-even rounding, growing or shrinking the
 * sample buffer, ring-buffer lookup of logical samples, locale-free number text, the mapping
 * between plot columns and samples, colour names and line names. The rounding functions underlie
 * the column mapping, so a sample position and its column round the same way everywhere.
 * ResizeSampleBuffer and LogicalSample share one rule: BufferSize must describe SampleBuffer,
 * which is BufferSize plus kBufferMargin bytes. The colour functions all read the single
 * kColorIdents table, so a name found one way is found the other.
 */
#include <pravex/unit4all.h>

#include <profile/PrivateProfile.h>
#include <text/CaseInsensitive.h>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace pravex {

namespace {

// One entry of the identifier table: the name is matched without case, the value exactly.
struct ColorIdent
{
    std::string_view Name;
    TColor Value;
};

// Searched front to back in both directions; the values are all distinct here, so each colour has
// at most one identifier.
constexpr std::array<ColorIdent, 41> kColorIdents{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
}};

} // namespace

// Worked values: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
std::int64_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself passes this test and converts exactly to the minimum.
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    // nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    // The caller's rounding mode is put back, so the change is never seen outside.
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    if (r >= limit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

// For example, 3e9 gives the 32-bit maximum instead of wrapping.
std::int32_t RoundToInt32(double value)
{
    const std::int64_t r = RoundHalfEven(value);
    if (r > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (r < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// keepHeld makes BufferSize match the bytes actually held: a 1000100-byte buffer sets it back to
// 1000000.
bool ResizeSampleBuffer(Analyzer& analyzer)
{
    auto& buffer = analyzer.State.SampleBuffer;
    const std::int32_t size = analyzer.Settings.BufferSize;
    const auto keepHeld = [&] {
        analyzer.Settings.BufferSize =
            buffer.size() >= kBufferMargin ? static_cast<std::int32_t>(buffer.size() - kBufferMargin) : 0;
        return false;
    };
    // A negative size is refused without touching the buffer.
    if (size < 0)
        return keepHeld();
    const std::size_t wanted = static_cast<std::size_t>(size) + kBufferMargin;
    // Ask without an exception first: where memory is so short that the exception object cannot be
    // had either, a throw would end the program. The probe is never touched, so it costs no pages.
    if (wanted > buffer.capacity()) {
        // Growing within the present capacity needs no allocation, so the probe is made only
        // beyond it.
        void* probe = std::malloc(wanted);
        if (!probe)
            return keepHeld();
        std::free(probe);
    }
    try {
        // resize keeps the leading bytes and zero-fills any new ones.
        buffer.resize(wanted);
        return true;
    } catch (const std::bad_alloc&) {
        return keepHeld();
    } catch (const std::length_error&) {
        return keepHeld();
    }
}

// Trace: BufferSize 10, RingStart 8, k 5 gives physical 12, wrapped to 2, the byte at index 1.
std::optional<std::uint8_t> LogicalSample(const Analyzer& analyzer, std::int64_t k)
{
    const std::int64_t size = analyzer.Settings.BufferSize;
    if (k < 1 || k > size)
        return std::nullopt;
    const std::int64_t p = PhysicalIndex(k, analyzer.State.RingStart, size);
    // Guards a buffer shorter than BufferSize claims, so the read can never leave the vector.
    if (p < 1 || static_cast<std::uint64_t>(p) > analyzer.State.SampleBuffer.size())
        return std::nullopt;
    return analyzer.State.SampleBuffer[static_cast<std::size_t>(p - 1)];
}

// Examples: 12.5 with 3 decimals gives "12.500", then "12.5"; 3.0 gives "3." and then "3".
std::string FormatReal(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // to_chars rounds the exact binary value, ties to even, which matches the integer rounding used
    // elsewhere, and always writes "." (printf would follow the locale the GUI toolkit sets). The
    // field's leading blanks would be removed anyway, so none are written.
    std::string text(330 + static_cast<std::size_t>(decimals), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    if (decimals > 0) {
        // Stopping at one character keeps a lone "0" from being emptied.
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
    }
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

namespace {

// The plot begins at column 31, leaving PlotRight - 30 columns: view 1..1000 with PlotRight 530
// gives 2 samples per column.
double SamplesPerPixel(const AnalyzerState& state)
{
    return (static_cast<double>(state.ViewLast) - state.ViewFirst + 1.0) /
           (static_cast<double>(state.PlotRight) - 30.0);
}

} // namespace

std::int32_t SampleToX(const AnalyzerState& state, double position)
{
    const double s = SamplesPerPixel(state);
    // ViewFirst lands on column 31; at 2 samples per column, position 101 lands on column 81.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundHalfEven((position - state.ViewFirst) / s) + 31,
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t XToSample(const AnalyzerState& state, std::int32_t x)
{
    const double s = SamplesPerPixel(state);
    // The inverse of SampleToX: at 2 samples per column, column 81 gives sample 101.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(RoundHalfEven(s * (static_cast<double>(x) - 31.0)) + state.ViewFirst,
                                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::optional<TColor> ColorFromIdentifier(std::string_view identifier)
{
    // The toolkit looks identifiers up without regard to case.
    for (const auto& ident : kColorIdents) {
        if (text::EqualNoCase(ident.Name, identifier))
            return ident.Value;
    }
    return std::nullopt;
}

std::optional<std::string_view> IdentifierFromColor(TColor color)
{
    for (const auto& ident : kColorIdents) {
        if (ident.Value == color)
            return ident.Name;
    }
    return std::nullopt;
}

// A name wins over a number; when the text is neither and the default is no known name either, the
// colour is 0.
TColor ColorFromText(std::string_view text, std::string_view defaultIdentifier)
{
    if (auto color = ColorFromIdentifier(text))
        return *color;
    if (auto number = profile::ParseProfileInteger(text))
        return static_cast<TColor>(*number);
    return ColorFromIdentifier(defaultIdentifier).value_or(0);
}

std::string ColorToText(TColor color)
{
    if (auto name = IdentifierFromColor(color))
        return std::string(*name);
    char buffer[16];
    // A colour without a name such as 0x123456 becomes "$00123456", which ColorFromText reads
    // back.
    std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
    return buffer;
}

std::string_view StatusLineName(int bit)
{
    // Bits 0..2 and anything outside 0..7 give an empty name.
    static constexpr std::array<std::string_view, 8> names{"", "", "", "Err", "Sel", "PE", "ACK", "Busy"};
    return bit >= 0 && bit < 8 ? names[static_cast<std::size_t>(bit)] : std::string_view{};
}

std::string DataLineName(int bit)
{
    // Not limited to 0..7: bit 9 gives "d9".
    return "d" + std::to_string(bit);
}

} // namespace pravex
