/*
 * Tests AnalysisPanel against a log file in a temporary directory. Loading picks the reference
 * month and fills the total texts. A reload whose selected year has no records falls back to all
 * years. Failed loads show their messages through the recording prompts, and an empty file shows
 * none. The fixture points settings at protokol.txt and sets the reference date to 20 April 2002.
 */
#include "TestSupport.h"
#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/Messages.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

// 4 March 2002, 30 s peak (2,80 Kč), and 2 April 2002, 12 min peak (16,40 Kč).
const std::string kMarch = "2002.03.04 2-0 Po   09:00:00 -> 09:00:30 = 0:00:30   2,80 K\xE8\r\n";
const std::string kApril = "2002.04.02 2-0 \xDAt   09:00:00 -> 09:12:00 = 0:12:00  16,40 K\xE8\r\n";

class AnalysisPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.soubor = m_dir.File("protokol.txt");
        april.year = 2002;
        april.month = 4;
        april.day = 20;
    }
    void Write(const std::string& bytes) { testsupport::WriteFile(settings.soubor, bytes); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& s : prompts.shown) {
            texts.push_back(s.text);
        }
        return texts;
    }

    TarimetrSettings settings;
    test::RecordingPrompts prompts;
    // Declared after settings and prompts, so both are constructed before the panel that is built
    // from them.
    AnalysisPanel panel{settings, prompts};
    LocalDateTime april;

private:
    testsupport::TempDir m_dir{"tarimetr-log"};
};

TEST_F(AnalysisPanelTest, LoadSelectsThisMonthAndShowsItsTotals)
{
    Write(std::string(kLogHeaderRecord) + kMarch + kApril);
    ASSERT_EQ(panel.LoadLogAndShow(april), LogLoadResult::Loaded);
    // yearSel counts from 2001, so 1 is 2002 and 0 is all years; monthSel 4 is April.
    EXPECT_EQ(panel.yearSel, 1);
    EXPECT_EQ(panel.monthSel, 4);
    EXPECT_EQ(panel.totalPriceText, "  16,40 Kč");
    EXPECT_EQ(panel.totalTimeText, "   0:12:00");

    // March alone: its 30-second connection is charged as two minutes.
    panel.SelectLastMonth(april);
    panel.Analyse();
    EXPECT_EQ(panel.totalPriceText, "   2,80 Kč");
    EXPECT_EQ(panel.chargedTimeText, "   0:02:00");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AnalysisPanelTest, ReloadFallsBackToAllYearsWhenTheYearIsGone)
{
    Write(std::string(kLogHeaderRecord) + kMarch + kApril);
    panel.yearSel = 5; // a year no record names any more
    panel.monthSel = 0;
    ASSERT_EQ(panel.ReloadLog(), LogLoadResult::Loaded);
    EXPECT_EQ(panel.yearSel, 0);
    // All years together: 2,80 plus 16,40.
    EXPECT_EQ(panel.totalPriceText, "  19,20 Kč");
}

TEST_F(AnalysisPanelTest, FailuresShowTheirMessagesAndKeepTheReadOuts)
{
    // No file has been written yet, so only the load message appears.
    ASSERT_EQ(panel.LoadLogAndShow(april), LogLoadResult::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{msg::kLogLoadFailed});

    prompts.shown.clear();
    Write(std::string(kLogHeaderRecord) + kMarch.substr(0, 30));
    // A record cut after 30 bytes gives the record message first and then the load failure.
    ASSERT_EQ(panel.ReloadLog(), LogLoadResult::Failed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{msg::kLogReadRecord, msg::kLogLoadFailed}));
    // The price read-out keeps the unpadded form it had before any load succeeded.
    EXPECT_EQ(panel.totalPriceText, "0,00 Kč");

    prompts.shown.clear();
    Write("");
    // A file with no bytes at all, not even the header, is Empty and shows nothing.
    EXPECT_EQ(panel.ReloadLog(), LogLoadResult::Empty);
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
} // namespace tarimetr
