#include <huestep/ColorText.h>

#include <text/Utf8.h>

#include <gtest/gtest.h>

#include <ostream>

namespace huestep {
namespace {

struct ParseCase
{
    const char32_t* text;
    const char* expected;

    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << text::EncodeUtf8(c.text) << '"'; }
};

class ParseColorTextTest : public ::testing::TestWithParam<ParseCase>
{};

// The previous colour is #5A5A5A, so every channel left unread shows up as 5A.
TEST_P(ParseColorTextTest, ReadsPairsUntilTheFirstThatIsNotHex)
{
    const Rgb previous{0x5A, 0x5A, 0x5A};
    EXPECT_EQ(FormatColorText(ParseColorText(GetParam().text, previous)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseColorTextTest,
                         ::testing::Values(ParseCase{U"#FF8000", "#FF8000"},  // the normal form
                                           ParseCase{U"ff8000", "#FF8000"},   // no "#", lower case
                                           ParseCase{U"12", "#120000"},       // padded on the right with zeros
                                           ParseCase{U"#abc", "#ABC000"},     // padding splits the third digit's pair
                                           ParseCase{U"", "#000000"},         // empty reads as 000000, not "unchanged"
                                           ParseCase{U"#", "#000000"},        //
                                           ParseCase{U"ghijkl", "#5A5A5A"},   // letters beyond F: nothing read
                                           ParseCase{U"12zz34", "#125A5A"},   // stops at the first bad pair
                                           ParseCase{U"1234g6", "#12345A"},   //
                                           ParseCase{U"##123456", "#5A5A5A"}, // only one "#" is dropped
                                           ParseCase{U"12345678",
                                                     "#123456"},            // more than six digits: the rest is ignored
                                           ParseCase{U" 12345", "#5A5A5A"}, // a blank is not a digit
                                           ParseCase{U"1é2345", "#5A5A5A"}, // nor is a letter outside ASCII
                                           ParseCase{U"+1-2 3", "#5A5A5A"})); // nor a sign

TEST(FormatColorTextTest, UsesUpperCaseTwoDigitPairs)
{
    EXPECT_EQ(FormatColorText({0x00, 0x0A, 0xFF}), "#000AFF");
}

} // namespace
} // namespace huestep
