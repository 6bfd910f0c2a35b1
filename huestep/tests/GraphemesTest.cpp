/*
 * Checks that SplitGraphemes cuts text into user-perceived characters and that CountGraphemes
 * agrees with the number of pieces. Each case names its test through the instantiation's name
 * generator. FirstGraphemes is checked to stop only at cluster boundaries, for counts from zero to
 * beyond the end.
 */
#include <huestep/Graphemes.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace huestep {
namespace {

struct GraphemeCase
{
    const char* name;
    std::u32string text;
    std::vector<std::u32string> expected;

    // Prints a failing case by its name instead of by its raw text.
    friend void PrintTo(const GraphemeCase& c, std::ostream* os) { *os << c.name; }
};

class SplitGraphemesTest : public ::testing::TestWithParam<GraphemeCase>
{};

TEST_P(SplitGraphemesTest, CutsIntoUserPerceivedCharacters)
{
    const GraphemeCase& c = GetParam();
    // The pieces are views into c.text, which lives in the parameter for the whole test.
    const std::vector<std::u32string_view> pieces = SplitGraphemes(c.text);
    // The views are copied into strings so that they compare with the expected vector.
    EXPECT_EQ(std::vector<std::u32string>(pieces.begin(), pieces.end()), c.expected);
    // The count must equal the number of pieces for every case, the empty text included.
    EXPECT_EQ(CountGraphemes(c.text), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitGraphemesTest,
    ::testing::Values(
        GraphemeCase{"Empty", U"", {}}, GraphemeCase{"SingleCodePoints", U"Až€𝄞 ", {U"A", U"ž", U"€", U"𝄞", U" "}},
        GraphemeCase{"CombiningAccents", U"e\u0301a\u0308\u0323x", {U"e\u0301", U"a\u0308\u0323", U"x"}},
        GraphemeCase{"SkinTone", U"a\U0001F44D\U0001F3FDb", {U"a", U"\U0001F44D\U0001F3FD", U"b"}},
        // Regional indicators pair up: four make two flags, not one or four.
        GraphemeCase{
            "Flags", U"\U0001F1E8\U0001F1FF\U0001F1E9\U0001F1EA", {U"\U0001F1E8\U0001F1FF", U"\U0001F1E9\U0001F1EA"}},
        GraphemeCase{"ZwjFamily",
                     U"\U0001F468\u200D\U0001F469\u200D\U0001F467!",
                     {U"\U0001F468\u200D\U0001F469\u200D\U0001F467", U"!"}},
        GraphemeCase{"Hangul", U"\u1100\u1161\u11A8", {U"\u1100\u1161\u11A8"}},
        GraphemeCase{"CrLfIsOne", U"a\r\nb", {U"a", U"\r\n", U"b"}},
        // A control character stands alone even before a combining mark.
        GraphemeCase{"ControlBreaks", std::u32string(U"a\0\u0301", 3), {U"a", std::u32string(1, U'\0'), U"\u0301"}},
        // Values that are no character (a surrogate, beyond U+10FFFF) stay one piece each.
        GraphemeCase{"NonCharacters",
                     U"a" + std::u32string{0xD800, 0x110000} + U"b",
                     {U"a", std::u32string{0xD800}, std::u32string{0x110000}, U"b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstGraphemesTest, KeepsWholeClustersOnly)
{
    const std::u32string text = U"e\u0301\U0001F44D\U0001F3FDx";
    // A count of zero gives an empty text; a count of one keeps the base letter together with its
    // accent.
    EXPECT_EQ(FirstGraphemes(text, 0), U"");
    EXPECT_EQ(FirstGraphemes(text, 1), U"e\u0301");
    EXPECT_EQ(FirstGraphemes(text, 2), U"e\u0301\U0001F44D\U0001F3FD");
    EXPECT_EQ(FirstGraphemes(text, 3), text);
    // A count past the last cluster returns the whole text rather than failing.
    EXPECT_EQ(FirstGraphemes(text, 10), text);
}

} // namespace
} // namespace huestep
