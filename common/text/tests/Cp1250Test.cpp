#include <text/Cp1250.h>

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Cp1250Test, CzechLettersOneByteEach)
{
    EXPECT_EQ(Utf8ToCp1250("Kč Út Čt"), "\x4B\xE8\x20\xDA\x74\x20\xC8\x74");
    EXPECT_EQ(Utf8ToCp1250("žluťoučký"), "\x9E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD");
    EXPECT_EQ(Cp1250ToUtf8("\x4B\xE8\x20\xDA\x74\x20\xC8\x74"), "Kč Út Čt");
    EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250("Příliš žluťoučký kůň úpěl ďábelské ódy")),
              "Příliš žluťoučký kůň úpěl ďábelské ódy");
}

TEST(Cp1250Test, EveryDefinedByteRoundTrips)
{
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const auto c = Cp1250Character(static_cast<unsigned char>(b));
        if (!c) {
            ++undefined;
            continue;
        }
        ASSERT_EQ(Cp1250Byte(*c), static_cast<char>(b)) << b;
    }
    EXPECT_EQ(undefined, 5); // 0x81, 0x83, 0x88, 0x90, 0x98
}

TEST(Cp1250Test, WhatTheCodePageLacksBecomesTheReplacement)
{
    // Cyrillic zhe, a G clef, a cut-off sequence and an overlong "/" have no byte.
    EXPECT_EQ(Utf8ToCp1250("a\xD0\xB6"
                           "b€"),
              "a?b\x80");
    EXPECT_EQ(Utf8ToCp1250("\xF0\x9D\x84\x9E"), "?");
    EXPECT_EQ(Utf8ToCp1250("x\xC3"), "x?");
    EXPECT_EQ(Utf8ToCp1250("\xC0\xAF"), "??");
    EXPECT_EQ(Utf8ToCp1250("Ж", '_'), "_");
    EXPECT_EQ(Cp1250ToUtf8("\x81"), "?");
    EXPECT_EQ(Cp1250ToUtf8("a\x98", U'\uFFFD'), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp1250Byte(U'Ж'), std::nullopt);
}

TEST(Cp1250Test, Utf8OrCp1250TakesOnlyInvalidUtf8AsTheCodePage)
{
    EXPECT_EQ(Utf8OrCp1250("Čas"), "Čas");
    EXPECT_EQ(Utf8OrCp1250("\xC8"
                           "as"),
              "Čas");
    EXPECT_EQ(Utf8OrCp1250("plain"), "plain");
    // An encoded surrogate is not UTF-8 either: its bytes are CP1250 letters.
    EXPECT_EQ(Utf8OrCp1250("\xED\xA0\x80"), "í\xC2\xA0€");
}

} // namespace
} // namespace text
