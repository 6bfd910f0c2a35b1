#include <cli/JsonString.h>

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(JsonStringTest, EscapesWhatJsonRequires)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir)", R"("C:\\dir")"},
        {"a\nb\tc\r", R"("a\u000ab\u0009c\u000d")"},
        {std::string("\0\x1F\x7F", 3), "\"\\u0000\\u001f\x7F\""},
        {"Kč €", "\"Kč €\""},
        {"/", "\"/\""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(JsonString(input), expected) << input;
}

TEST(JsonStringTest, DamagedUtf8BecomesReplacementCharacters)
{
    // A CP1250 name read as it stands, and a cut-off sequence before a quote.
    EXPECT_EQ(JsonString("\xC8"
                         "as"),
              "\"\xEF\xBF\xBD"
              "as\"");
    // The two bytes of the cut-off sequence each become their own U+FFFD, and the quote after them
    // is still escaped.
    EXPECT_EQ(JsonString("\xE2\x82\""), "\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\"");
}

} // namespace
} // namespace cli
