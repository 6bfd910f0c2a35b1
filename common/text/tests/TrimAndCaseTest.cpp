#include <text/CaseInsensitive.h>
#include <text/Trim.h>

#include <gtest/gtest.h>

#include <map>

namespace text {
namespace {

TEST(TrimTest, RemovesAsciiBlanksAtBothEndsOnly)
{
    EXPECT_EQ(Trim(" \t key = value \r\n"), "key = value");
    EXPECT_EQ(Trim(" \t\r\n"), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    // A no-break space (UTF-8 or CP1250) and a vertical tab are text, not blanks.
    EXPECT_EQ(Trim("\xC2\xA0x\xA0"), "\xC2\xA0x\xA0");
    EXPECT_EQ(Trim("\vx"), "\vx");
}

TEST(CaseInsensitiveTest, FoldsAsciiLettersOnly)
{
    EXPECT_TRUE(EqualNoCase("Port", "pORT"));
    EXPECT_TRUE(EqualNoCase("", ""));
    EXPECT_FALSE(EqualNoCase("port", "ports"));
    EXPECT_FALSE(EqualNoCase("[", "{"));       // 0x5B and 0x7B differ by the case bit but are no letters
    EXPECT_FALSE(EqualNoCase("\xC8", "\xE8")); // CP1250 capital and small C with caron stay apart
    EXPECT_FALSE(EqualNoCase("Čas", "čas"));
    EXPECT_EQ(AsciiLower("SIM:1000 Čas"), "sim:1000 Čas");
}

TEST(CaseInsensitiveTest, OrdersIgnoringCase)
{
    EXPECT_LT(CompareNoCase("apple", "Banana"), 0);
    EXPECT_GT(CompareNoCase("B", "a"), 0);
    EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_LT(CompareNoCase("a", "\xE8"), 0); // high bytes sort after ASCII

    std::map<std::string, int, LessNoCase> sections{{"Port", 1}};
    sections["PORT"] = 2;
    EXPECT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections.find(std::string_view("port"))->second, 2);
}

} // namespace
} // namespace text
