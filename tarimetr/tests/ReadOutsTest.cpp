/*
 * Checks the fixed-width texts of the live counters and of the analysis totals. Times are shown as
 * hours, minutes and seconds, and the countdown as minutes and seconds. Prices come in hundredths
 * and are written with a decimal comma. Each text is left-padded to its template and written in
 * full when longer.
 */
#include <tarimetr/ReadOuts.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

TEST(ReadOutTexts, LiveTemplates)
{
    EXPECT_EQ(ElapsedText(0), "0:00:00");
    EXPECT_EQ(ElapsedText(3 * 3600 + 5 * 60 + 9), "3:05:09");
    EXPECT_EQ(ElapsedText(12 * 3600 + 1), "12:00:01"); // ten hours and more in full

    EXPECT_EQ(CountdownText(0), " 0:00");
    EXPECT_EQ(CountdownText(120), " 2:00");
    EXPECT_EQ(CountdownText(59), " 0:59");
    EXPECT_EQ(CountdownText(754), "12:34");
    EXPECT_EQ(CountdownText(-30), " 0:00"); // a stalled tick behind the charge time

    EXPECT_EQ(LivePriceText(0), "  0,00");
    EXPECT_EQ(LivePriceText(5), "  0,05");
    EXPECT_EQ(LivePriceText(280), "  2,80");
    EXPECT_EQ(LivePriceText(1640), " 16,40");
    EXPECT_EQ(LivePriceText(99999), "999,99");
    EXPECT_EQ(LivePriceText(123456), "1234,56"); // past the template: in full
}

TEST(ReadOutTexts, AnalysisTemplates)
{
    // Analysis prices are padded to seven characters before the currency suffix, and times to ten.
    EXPECT_EQ(AnalysisPriceText(0), "   0,00 Kč");
    EXPECT_EQ(AnalysisPriceText(280), "   2,80 Kč");
    EXPECT_EQ(AnalysisPriceText(100507), "1005,07 Kč"); // inner zeros written
    EXPECT_EQ(AnalysisPriceText(123456789), "1234567,89 Kč");

    EXPECT_EQ(AnalysisTimeText(0), "   0:00:00");
    EXPECT_EQ(AnalysisTimeText(120), "   0:02:00");
    EXPECT_EQ(AnalysisTimeText(105 * 3600), " 105:00:00");
    EXPECT_EQ(AnalysisTimeText(12345ull * 3600 + 61), "12345:01:01");
}

} // namespace
} // namespace tarimetr
