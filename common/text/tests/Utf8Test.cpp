/*
 * Checks the text UTF-8 decoder and encoder. Table-driven decode cases pin how each damaged byte
 * becomes one replacement character, and every decoded result must re-encode to valid UTF-8 that
 * decodes back unchanged. Further tests fix the encoded bytes at each length boundary and how
 * ToValidUtf8 repairs invalid input.
 */
#include <text/Utf8.h>

#include <gtest/gtest.h>

namespace text {
namespace {

// One decode case: a label printed when a check fails, the raw input bytes, and the characters
// DecodeUtf8 must yield.
struct DecodeCase
{
    const char* name;
    std::string bytes;
    std::u32string expected;
};

TEST(Utf8Test, DecodesWellFormedAndReplacesEachDamagedByte)
{
    const DecodeCase cases[] = {
        {"one to four bytes", "A\xC5\xBE\xE2\x82\xAC\xF0\x9D\x84\x9E", U"A\u017E\u20AC\U0001D11E"},
        {"NUL kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"lone continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte NUL", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"highest character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"cut off at the end", "d\xE2\x82", U"d\uFFFD\uFFFD"},
        {"cut off by ASCII", "\xE2\x82x", U"\uFFFD\uFFFDx"},
        {"bytes never used", "\xFE\xFF\xF8", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        const std::u32string text = DecodeUtf8(c.bytes);
        EXPECT_EQ(text, c.expected) << c.name;
        // Whatever came in, what goes out is valid and decodes to the same characters.
        EXPECT_TRUE(IsValidUtf8(EncodeUtf8(text))) << c.name;
        EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text) << c.name;
        // IsValidUtf8 must agree with the decoder: input is valid exactly when decoding added no
        // replacement character, so no case may carry an encoded U+FFFD of its own.
        EXPECT_EQ(IsValidUtf8(c.bytes), text.find(kReplacementCharacter) == std::u32string::npos) << c.name;
    }
}

TEST(Utf8Test, EncodesEveryLengthAndReplacesNonCharacters)
{
    EXPECT_EQ(EncodeUtf8(U"A\u00E9\u20AC\U0001D11E"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
    // Each pair straddles an encoded-length boundary, the last value of one length next to the
    // first of the next.
    EXPECT_EQ(EncodeUtf8(std::u32string{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80");
    // A surrogate and a value above U+10FFFF each become one encoded U+FFFD, neither dropped nor
    // split.
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, ToValidUtf8KeepsValidTextAndMendsTheRest)
{
    EXPECT_EQ(ToValidUtf8("Příliš"), "Příliš");
    EXPECT_EQ(ToValidUtf8(""), "");
    EXPECT_EQ(ToValidUtf8("a\xE8"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
}

} // namespace
} // namespace text
