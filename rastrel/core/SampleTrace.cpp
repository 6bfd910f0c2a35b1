/*
 * Turns the text of the settings fields and the port field into numbers for a capture.
 * ParseLeadingInt reads each decimal field, and ReadSampleSettings combines three of them into a
 * delay, a period and a one-bit trigger mask. ParseInputPort updates the shared TracerState
 * address on each edit, and text with no hex digits keeps the old address.
 */
#include <rastrel/SampleTrace.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rastrel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::int32_t ParseLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Saturating at INT32_MAX + 1 keeps value * 10 well inside int64. It also lets "-2147483648"
    // negate to exactly INT32_MIN, while "99999999999" saturates and then clamps to 2147483647.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(limit, value * 10 + (text[i] - '0'));
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), limit - 1));
}

void ParseInputPort(std::string_view text, TracerState& state)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // "0x" alone still holds the number 0 (its leading zero).
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    std::uint32_t value = 0;
    bool any = false;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        // Only the low 16 bits survive, so wrapping on very long input changes nothing.
        value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
        any = true;
    }
    if (any) {
        state.inputPort = static_cast<std::uint16_t>(value & 0xFFFF);
    }
}

SampleSettings ReadSampleSettings(std::string_view delayText, std::string_view rateText, std::string_view channelText)
{
    SampleSettings settings;
    settings.delay = ParseLeadingInt(delayText);
    settings.period = ParseLeadingInt(rateText);
    // The int64 keeps INT32_MIN - 1 from overflowing. Empty text or "0" gives channel 0 and mask
    // 0x01, and "9" clamps to 7, giving mask 0x80.
    const std::int64_t channel = std::clamp<std::int64_t>(std::int64_t{ParseLeadingInt(channelText)} - 1, 0, 7);
    settings.triggerMask = static_cast<std::uint8_t>(1u << channel);
    return settings;
}

} // namespace rastrel
