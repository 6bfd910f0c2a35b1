/*
 * Tests the unit4all helpers: half-even rounding with clamping, trimmed number text that ignores
 * the locale, mapping between samples and pixel columns, reading the ring buffer in logical order,
 * single bits, and colour names and numbers in both directions.
 */
#include "CommaLocale.h"
#include <pravex/unit4all.h>

#include <gtest/gtest.h>

#include <cmath>

namespace pravex {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Only exact halves go to the even neighbour (2.4999 and 2.5001 do not), and 1e30 clamps to
    // INT64_MAX instead of overflowing.
    const std::pair<double, std::int64_t> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                                                     {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e30, INT64_MAX}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
    // NaN rounds to 0, and the 32-bit variant clamps 5e9 to INT32_MAX.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundToInt32(5e9), INT32_MAX);
}

// 749.5 and 750.5 both give "750" because halves at the last kept digit go to the even neighbour;
// trailing zeros and a bare point are then dropped.
TEST(FormatReal, TrimsBlanksZerosAndPoint)
{
    const struct
    {
        double Value;
        int Decimals;
        const char* Expected;
    } cases[] = {
        {2.50, 2, "2.5"},   {3.0, 3, "3"},     {100.0, 2, "100"}, {10.0, 0, "10"},     {0.0, 1, "0"},
        {1.3333, 1, "1.3"}, {749.5, 0, "750"}, {750.5, 0, "750"}, {-0.25, 2, "-0.25"}, {1234567.0, 1, "1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReal(c.Value, c.Decimals), c.Expected) << c.Value << " with " << c.Decimals;
}

// Skipped when CommaLocale reports that it could not take effect.
TEST(FormatReal, KeepsThePointUnderACommaLocale)
{
    test::CommaLocale locale;
    if (!locale.Ok())
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(FormatReal(2.50, 2), "2.5");
    EXPECT_EQ(FormatReal(1.3333, 1), "1.3");
    EXPECT_EQ(FormatReal(749.5, 0), "750");
}

// The expected values fit x = 31 + RoundHalfEven((s - 1) / 10) and s = 1 + (x - 31) * 10, so
// sample 1000 gives 31 + RoundHalfEven(99.9) = 131.
TEST(SampleToX, MapsViewToPixelColumnsRoundingHalfEven)
{
    AnalyzerState state;
    state.ViewFirst = 1;
    state.ViewLast = 1000;
    state.PlotRight = 130; // 100 columns, 10 samples a pixel
    EXPECT_EQ(SampleToX(state, 1), 31);
    EXPECT_EQ(SampleToX(state, 16), 33); // 1.5 -> 2
    EXPECT_EQ(SampleToX(state, 26), 33); // 2.5 -> 2
    EXPECT_EQ(SampleToX(state, 1000), 131);
    EXPECT_EQ(XToSample(state, 31), 1);
    EXPECT_EQ(XToSample(state, 33), 21);
    EXPECT_EQ(XToSample(state, 130), 991);
}

// With RingStart 4, logical k reads position RingStart + k - 1, wrapping past BufferSize 5: k = 3
// reaches position 6, which wraps to 1 and holds 10. The two margin entries are never read, and k
// outside 1..5 gives no value.
TEST(LogicalOrder, FollowsRingStartAndSkipsOutsidePositions)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 5;
    analyzer.State.SampleBuffer = {10, 20, 30, 40, 50, 0, 0};
    analyzer.State.RingStart = 4;
    const std::uint8_t expected[] = {40, 50, 10, 20, 30};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(LogicalSample(analyzer, k), expected[k - 1]) << k;
    EXPECT_FALSE(LogicalSample(analyzer, 0));
    EXPECT_FALSE(LogicalSample(analyzer, 6));
}

TEST(BitSet, ReadsOneBit)
{
    EXPECT_TRUE(BitSet(0x80, 7));
    EXPECT_FALSE(BitSet(0x7F, 7));
    EXPECT_TRUE(BitSet(0x01, 0));
    EXPECT_FALSE(BitSet(0x01, 1));
}

// Names are case-sensitive, so "clblue" falls back to the default like any unknown or empty text.
// "$" and "0x" hex and plain decimal are all accepted.
TEST(ColorText, IdentifiersNumbersAndFallback)
{
    const struct
    {
        const char* Text;
        TColor Expected;
    } cases[] = {
        {"clRed", 0x0000FF},       {"$000000FF", 0x0000FF},     {"255", 0x0000FF},      {"0x00FF00", 0x00FF00},
        {"clInfoBk", 0x80000018},  {"clScrollBar", 0x80000000}, {"nonsense", 0xFF0000}, {"", 0xFF0000},
        {"$FFFFFFFF", 0xFFFFFFFF}, {"clblue", 0xFF0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorFromText(c.Text, "clBlue"), c.Expected) << c.Text;

    EXPECT_EQ(ColorToText(0x0000FF), "clRed");
    EXPECT_EQ(ColorToText(0x80000012), "clBtnText");
    EXPECT_EQ(ColorToText(0x00ABCDEF), "$00ABCDEF");
    // Colours without a name are written as "$" with eight hex digits and read back unchanged.
    for (TColor color : {0x00ABCDEFu, 0x80000019u, 0x12345678u})
        EXPECT_EQ(ColorFromText(ColorToText(color), "clBlue"), color);
}

} // namespace
} // namespace pravex
