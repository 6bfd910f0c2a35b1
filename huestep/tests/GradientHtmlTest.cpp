#include <huestep/GradientHtml.h>

#include <text/Utf8.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace huestep {
namespace {

struct GradientCase
{
    const char* name;
    std::size_t n;
    bool symmetrical;
    Rgb color1;
    Rgb color2;
    std::vector<Rgb> expected;

    friend void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }
};

class GradientColorsTest : public ::testing::TestWithParam<GradientCase>
{};

TEST_P(GradientColorsTest, GivesTheExactChannels)
{
    const GradientCase& c = GetParam();
    EXPECT_EQ(GradientColors(c.n, c.color1, c.color2, c.symmetrical), c.expected);
}

constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kRed{0xFF, 0x00, 0x00};

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientColorsTest,
    ::testing::Values(
        // 127.5 is cut down.
        GradientCase{"ThreePlain", 3, false, kBlack, kRed, {{0x00, 0, 0}, {0x7F, 0, 0}, {0xFF, 0, 0}}},
        GradientCase{
            "SevenPlain",
            7,
            false,
            kBlack,
            kRed,
            {{0x00, 0, 0}, {0x2A, 0, 0}, {0x55, 0, 0}, {0x7F, 0, 0}, {0xAA, 0, 0}, {0xD4, 0, 0}, {0xFF, 0, 0}}},
        GradientCase{"FiveSymmetrical",
                     5,
                     true,
                     kBlack,
                     kRed,
                     {{0x00, 0, 0}, {0x7F, 0, 0}, {0xFF, 0, 0}, {0x7F, 0, 0}, {0x00, 0, 0}}},
        // Even length: both middle characters get the end colour.
        GradientCase{
            "FourSymmetrical", 4, true, kBlack, kRed, {{0x00, 0, 0}, {0xFF, 0, 0}, {0xFF, 0, 0}, {0x00, 0, 0}}},
        GradientCase{"ThreeSymmetrical", 3, true, kBlack, kRed, {{0x00, 0, 0}, {0xFF, 0, 0}, {0x00, 0, 0}}},
        // Falling channels are cut toward zero too, so 127.5 on the way down is still 7F.
        GradientCase{"ThreeFalling", 3, false, kRed, kBlack, {{0xFF, 0, 0}, {0x7F, 0, 0}, {0x00, 0, 0}}},
        // 59 / 7 * 7 is 58.99999... in long double; only the rounding to float brings the last
        // character back onto the end colour 3B instead of 3A.
        GradientCase{"FloatRoundingReachesTheEnd",
                     8,
                     false,
                     kBlack,
                     {0x3B, 0, 0},
                     {{0x00, 0, 0},
                      {0x08, 0, 0},
                      {0x10, 0, 0},
                      {0x19, 0, 0},
                      {0x21, 0, 0},
                      {0x2A, 0, 0},
                      {0x32, 0, 0},
                      {0x3B, 0, 0}}},
        // On the way back the step is a float: -2/3 as a float times 3 misses -2 by a hair, so
        // the fifth character falls to 00, one below both ends, while the fourth is 01.
        GradientCase{"SymmetricalStepIsAFloat",
                     8,
                     true,
                     {0x03, 0, 0},
                     {0x01, 0, 0},
                     {{0x03, 0, 0},
                      {0x02, 0, 0},
                      {0x01, 0, 0},
                      {0x01, 0, 0},
                      {0x00, 0, 0},
                      {0x01, 0, 0},
                      {0x02, 0, 0},
                      {0x03, 0, 0}}},
        // The three channels run independently, each in its own direction.
        GradientCase{"AllChannels",
                     3,
                     false,
                     {0x10, 0xF0, 0x80},
                     {0x20, 0x00, 0x80},
                     {{0x10, 0xF0, 0x80}, {0x18, 0x78, 0x80}, {0x20, 0x00, 0x80}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildGradientHtmlTest, ValidFormClosesEveryCharacterAndAppendsNothing)
{
    EXPECT_EQ(BuildGradientHtml(U"abc", kBlack, kRed, false, true),
              "<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#7F0000\">b</FONT><FONT COLOR=\"#FF0000\">c</FONT>");
}

TEST(BuildGradientHtmlTest, LooseFormLeavesTagsOpenAndEndsWithOneClosingTag)
{
    EXPECT_EQ(BuildGradientHtml(U"abc", kBlack, kRed, false, false),
              "<FONT COLOR=#000000>a<FONT COLOR=#7F0000>b<FONT COLOR=#FF0000>c</FONT>");
}

// The space takes no tag but still uses up its place in the gradient.
TEST(BuildGradientHtmlTest, SpaceBecomesLineBreakAndKeepsItsPlace)
{
    EXPECT_EQ(BuildGradientHtml(U"a c", kBlack, kRed, false, true),
              "<FONT COLOR=\"#000000\">a</FONT>\r\n<FONT COLOR=\"#FF0000\">c</FONT>");
    EXPECT_EQ(BuildGradientHtml(U"a c", kBlack, kRed, false, false),
              "<FONT COLOR=#000000>a\r\n<FONT COLOR=#FF0000>c</FONT>");
}

// A clipboard text must not be able to add markup of its own, in either form.
TEST(BuildGradientHtmlTest, EscapesMarkupCharacters)
{
    const Rgb grey{0x80, 0x80, 0x80};
    EXPECT_EQ(BuildGradientHtml(U"<&>\"", grey, grey, false, true),
              "<FONT COLOR=\"#808080\">&lt;</FONT><FONT COLOR=\"#808080\">&amp;</FONT>"
              "<FONT COLOR=\"#808080\">&gt;</FONT><FONT COLOR=\"#808080\">&quot;</FONT>");
    EXPECT_EQ(BuildGradientHtml(U"<b>", grey, grey, false, false),
              "<FONT COLOR=#808080>&lt;<FONT COLOR=#808080>b<FONT COLOR=#808080>&gt;</FONT>");
}

// A character is a Unicode character: "Až€𝄞" is four positions, each kept whole in UTF-8.
TEST(BuildGradientHtmlTest, ColoursCharactersNotBytes)
{
    const std::u32string text = text::DecodeUtf8("A\xC5\xBE\xE2\x82\xAC\xF0\x9D\x84\x9E");
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(BuildGradientHtml(text, kBlack, kRed, false, true),
              "<FONT COLOR=\"#000000\">A</FONT><FONT COLOR=\"#550000\">\xC5\xBE</FONT>"
              "<FONT COLOR=\"#AA0000\">\xE2\x82\xAC</FONT><FONT COLOR=\"#FF0000\">\xF0\x9D\x84\x9E</FONT>");
}

// An accented letter, an emoji with a skin tone, a flag and a joined family are one position
// each: one tag, one colour, one glyph.
TEST(BuildGradientHtmlTest, ColoursUserPerceivedCharacters)
{
    const std::u32string text = U"e\u0301\U0001F44D\U0001F3FD\U0001F1E8\U0001F1FF\U0001F468\u200D\U0001F469";
    EXPECT_EQ(
        BuildGradientHtml(text, kBlack, kRed, false, true),
        text::EncodeUtf8(U"<FONT COLOR=\"#000000\">e\u0301</FONT><FONT COLOR=\"#550000\">\U0001F44D\U0001F3FD</FONT>"
                         U"<FONT COLOR=\"#AA0000\">\U0001F1E8\U0001F1FF</FONT>"
                         U"<FONT COLOR=\"#FF0000\">\U0001F468\u200D\U0001F469</FONT>"));
    // A space with a mark on it is a character, not a line break; "<" with a mark stays escaped.
    EXPECT_EQ(
        BuildGradientHtml(U"a \u0301<\u0301", kBlack, kRed, false, false),
        text::EncodeUtf8(U"<FONT COLOR=#000000>a<FONT COLOR=#7F0000> \u0301<FONT COLOR=#FF0000>&lt;\u0301</FONT>"));
}

// A NUL would cut the clipboard text short and controls are allowed in no HTML; tab, LF and CR
// are kept.
TEST(BuildGradientHtmlTest, ControlCharactersBecomeReplacementCharacters)
{
    const Rgb grey{0x80, 0x80, 0x80};
    const std::u32string text{U'\0', U'\x1B', U'\x7F', U'\x85', U'\t', U'\n', U'\x0B'};
    EXPECT_EQ(BuildGradientHtml(text, grey, grey, false, true),
              "<FONT COLOR=\"#808080\">\uFFFD</FONT><FONT COLOR=\"#808080\">\uFFFD</FONT>"
              "<FONT COLOR=\"#808080\">\uFFFD</FONT><FONT COLOR=\"#808080\">\uFFFD</FONT>"
              "<FONT COLOR=\"#808080\">\t</FONT><FONT COLOR=\"#808080\">\n</FONT>"
              "<FONT COLOR=\"#808080\">\uFFFD</FONT>");
    EXPECT_EQ(BuildGradientHtml(std::u32string(U"a\0b", 3), grey, grey, false, false),
              "<FONT COLOR=#808080>a<FONT COLOR=#808080>\uFFFD<FONT COLOR=#808080>b</FONT>");
}

TEST(Utf8Test, DamagedBytesBecomeReplacementCharacters)
{
    // A lone continuation byte, an overlong "/", an encoded surrogate and a cut-off sequence.
    const std::u32string decoded = text::DecodeUtf8("a\x80"
                                                    "b\xC0\xAF"
                                                    "c\xED\xA0\x80"
                                                    "d\xE2\x82");
    EXPECT_EQ(decoded, U"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD");
    EXPECT_EQ(text::DecodeUtf8(text::EncodeUtf8(decoded)), decoded);
}

} // namespace
} // namespace huestep
