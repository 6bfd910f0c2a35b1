/*
 * Tests DecodedItems, ItemTimeText and CsvField against one hand-made result: the order of listed
 * items and their read-out texts, time texts at several sample rates, the semicolon CSV with a
 * byte-order mark, and that a failed save leaves the earlier file as it was. Each DecodedItems
 * test builds its items from Result().
 */
#include <pravex/DecodedItems.h>

#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pravex {
namespace {

// Five annotations out of start order; the last names row "bits", which is not among the two Rows,
// so only four items are expected. The warning starts and ends at sample 104, the same start as
// the first data byte.
std::shared_ptr<const DecodeResult> Result()
{
    auto r = std::make_shared<DecodeResult>();
    r->Rows = {{"uart", "data", "uart: RX data"}, {"uart", "warnings", "uart: Warnings"}};
    r->Annotations = {
        {2600, 2700, "uart", 0, "data", {"Data 0x42", "42"}},
        {104, 1040, "uart", 0, "data", {"Data 0x41", "41"}},
        {104, 104, "uart", 12, "warnings", {"Frame error; \"stop\" bit", "FE"}},
        {1500000, 1500100, "uart", 0, "data", {" A "}},
        {50, 60, "uart", 3, "bits", {"1"}}, // a row not shown
    };
    r->SampleRate = 1e6;
    r->Samples = 2000000;
    return r;
}

TEST(DecodedItems, ListsShownItemsByStartThenRowInTheReadOutsUnits)
{
    const DecodedItems items(Result());
    ASSERT_EQ(items.Count(), 4u);
    // At the shared start 104 the data row, listed first in Rows, comes before Warnings. At 1 MHz,
    // 104 samples read 104.000 us, 2600 read 2.600 ms and 1,500,000 read 1.500000 s.
    const struct
    {
        const char* Time;
        const char* Row;
        const char* Text;
        std::uint64_t Start;
    } expected[] = {
        {"104.000 us", "uart: RX data", "Data 0x41", 104},
        {"104.000 us", "uart: Warnings", "Frame error; \"stop\" bit", 104},
        {"2.600 ms", "uart: RX data", "Data 0x42", 2600},
        {"1.500000 s", "uart: RX data", " A ", 1500000},
    };
    for (std::size_t i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items.TimeText(i), expected[i].Time) << i;
        EXPECT_EQ(items.RowText(i), expected[i].Row) << i;
        EXPECT_EQ(items.Text(i), expected[i].Text) << i;
        EXPECT_EQ(items.Start(i), expected[i].Start) << i;
    }
}

// Digits grow with the rate so one sample's step shows: at 1e7 Hz a sample is 0.0001 ms, hence
// four decimals; at 1e9 Hz it is 0.001 us, hence three.
TEST(DecodedItems, TimesTellNeighbouringSamplesApart)
{
    EXPECT_EQ(ItemTimeText(1.000001, 1e6), "1.000001 s");
    EXPECT_EQ(ItemTimeText(0.0123456, 1e7), "12.3456 ms");
    EXPECT_EQ(ItemTimeText(0.0005, 1e9), "500.000 us");
    EXPECT_EQ(ItemTimeText(2.5, 10.0), "2.500 s");
    EXPECT_EQ(ItemTimeText(0.00304, 1e6), "3.040 ms");
}

TEST(DecodedItems, CsvQuotesWhatNeedsItForACzechSpreadsheet)
{
    const DecodedItems items(Result());
    // Times in seconds with a decimal comma, a semicolon separator and CRLF endings; fields
    // holding the separator, quotes or edge spaces are quoted, inner quotes doubled.
    EXPECT_EQ(items.Csv(), "\xEF\xBB\xBF"
                           "čas [s];vzorek;řádek;text\r\n"
                           "0,000104;104;uart: RX data;Data 0x41\r\n"
                           "0,000104;104;uart: Warnings;\"Frame error; \"\"stop\"\" bit\"\r\n"
                           "0,0026;2600;uart: RX data;Data 0x42\r\n"
                           "1,5;1500000;uart: RX data;\" A \"\r\n");
    EXPECT_EQ(CsvField("line\nbreak", ';'), "\"line\nbreak\"");
    // A comma needs quoting only when it is the separator.
    EXPECT_EQ(CsvField("a,b", ';'), "a,b");
    EXPECT_EQ(CsvField("a,b", ','), "\"a,b\"");
}

TEST(DecodedItems, AFailedSaveKeepsTheEarlierFileAndSaysWhy)
{
    testsupport::TempDir dir("decoded-items");
    const auto path = dir.Write("items.csv", "earlier");
    const DecodedItems items(Result());
    {
        // Under the 16-byte limit the longer CSV cannot be written, and the error names the path.
        testsupport::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Ok());
        const auto error = items.SaveCsv(path);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("se nepodařilo uložit"), std::string::npos) << *error;
        EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    }
    // The earlier file survives the failed save; a later save returns no error and replaces it
    // with the CSV.
    EXPECT_EQ(dir.Read("items.csv"), "earlier");
    EXPECT_FALSE(items.SaveCsv(path));
    EXPECT_EQ(dir.Read("items.csv"), items.Csv());
}

} // namespace
} // namespace pravex
