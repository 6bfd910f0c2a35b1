/*
 * Tests the connection log from building one fixed-size record to loading a whole file. The tests
 * cover creating and appending to the log, and loading it into a LogBook that hands each segment
 * to a callback. They also check how damage, stray lines, old-format records and paths that are no
 * regular file are handled. Each test writes bytes into a fresh temporary file, calls LoadLog,
 * AppendLogRecord or AnalyseLog, and checks the collected segments, the Analyse totals and the
 * messages RecordingPrompts recorded. Segments pile up across loads in one test, so a test that
 * loads twice and counts them clears the vector first.
 */
#include "TestSupport.h"
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/ReadOuts.h>

#include <testing/TempDir.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace tarimetr {
namespace {

using test::PragueTime;
using test::RecordingPrompts;

// Shared fixture: one log path in a private temporary folder, the real file layer, default
// settings, recording prompts and a book whose segments are collected.
class ConnectionLogTest : public ::testing::Test
{
protected:
    // The Prague time setting is applied first, before any test builds or parses record times, and
    // the callback is set before any load so no segment is missed.
    void SetUp() override
    {
        test::UsePragueTime();
        // Only the name is made here, no file, which is why EmptyAndMissingFiles can expect a
        // missing log.
        path = m_dir.File("protokol.txt");
        book.onSegment = [this](const ConnectionSegment& s) { segments.push_back(s); };
    }

    // Replaces the whole file with exactly these bytes.
    void Write(const std::string& bytes) { testsupport::WriteFile(path, bytes); }
    std::string Read() const
    {
        // Binary mode keeps each CR LF, so comparisons with the 62-byte records stay byte for
        // byte.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string path;
    PosixLogFile files;
    TarimetrSettings settings;
    RecordingPrompts prompts;
    // The same book lives through every load of a test, so flags such as oldRecordSeen can carry
    // over from one load to the next.
    LogBook book;
    std::vector<ConnectionSegment> segments;

private:
    testsupport::TempDir m_dir{"tarimetr-log"};
};

// Monday 4 March 2002, 09:00:00 to 09:00:30, "Standard", no i-program, 2,80 Kč.
const std::string kMondayRecord = "2002.03.04 2-0 Po   09:00:00 -> 09:00:30 = 0:00:30   2,80 K\xE8\r\n";

TEST_F(ConnectionLogTest, RecordIsSixtyTwoBytesOfCodePage1250)
{
    // Fields after the two times show in the record as "2-0", the holiday mark and the price in
    // hundredths: 280 becomes "2,80".
    const ConnectionRecord monday{PragueTime(2002, 3, 4, 9, 0, 0), PragueTime(2002, 3, 4, 9, 0, 30), 2, 0, false, 280};
    EXPECT_EQ(BuildLogRecord(monday), kMondayRecord);

    // Thursday 28 March 2002 with the holiday box ticked by hand, NONSTOP.
    const ConnectionRecord thursday{
        PragueTime(2002, 3, 28, 23, 59, 50), PragueTime(2002, 3, 29, 0, 10, 5), 3, 1, true, 1234};
    // The connection crosses midnight: 10 s before it plus 10:05 after gives 0:10:15. The date
    // column keeps the start day, the ticked box puts '+' in column 18, and 1234 is written as
    // "12,34".
    EXPECT_EQ(BuildLogRecord(thursday), "2002.03.28 3-1 \xC8t + 23:59:50 -> 00:10:05 = 0:10:15  12,34 K\xE8\r\n");

    // Tuesday 1 April 2003 is no holiday; Easter Monday 1 April 2002 is, without the box.
    EXPECT_EQ(BuildLogRecord({PragueTime(2002, 4, 2, 8, 0, 0), PragueTime(2002, 4, 2, 8, 1, 0), 2, 0, false, 0})
                  .substr(15, 4),
              "\xDAt  ");
    // Column 18 is the holiday mark: Easter Monday 2002 gets '+' even though the record's box is
    // false.
    EXPECT_EQ(BuildLogRecord({PragueTime(2002, 4, 1, 8, 0, 0), PragueTime(2002, 4, 1, 8, 1, 0), 2, 0, false, 0})[18],
              '+');
}

TEST_F(ConnectionLogTest, NewLogHoldsTheHeaderAndLoadsToZero)
{
    // A second call on an existing file still succeeds and must not add a second header.
    ASSERT_TRUE(CreateLogIfMissing(files, path));
    ASSERT_TRUE(CreateLogIfMissing(files, path)); // an existing log is left as it is
    EXPECT_EQ(Read(), std::string(kLogHeaderRecord));

    // A log holding only the header loads with no segments, no old-record flag and no message.
    EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
    EXPECT_TRUE(segments.empty());
    EXPECT_FALSE(book.oldRecordSeen);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ConnectionLogTest, AppendedRecordReadsBackAndLoadsTheSameTwice)
{
    const ConnectionRecord monday{PragueTime(2002, 3, 4, 9, 0, 0), PragueTime(2002, 3, 4, 9, 0, 30), 2, 0, false, 280};
    // AppendLogRecord writes the header first when the file does not exist yet, so the file is
    // header then record.
    ASSERT_TRUE(AppendLogRecord(files, path, monday, prompts));
    EXPECT_EQ(Read(), std::string(kLogHeaderRecord) + kMondayRecord);

    // The second pass loads into the same book, so the totals must not double or drift on a
    // reload.
    for (int load = 0; load < 2; ++load) {
        segments.clear();
        ASSERT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
        const AnalysisTotals t = Analyse(segments, AnalysisFilters{});
        // AnalyseLog reads the file on its own and must agree with Analyse over the loaded
        // segments.
        EXPECT_EQ(AnalyseLog(path, AnalysisFilters{}).charged, t.charged);
        EXPECT_EQ(AnalysisTimeText(t.seconds), "   0:00:30");
        // A 30 s connection is charged as 2:00, so charged time can exceed the real time.
        EXPECT_EQ(AnalysisTimeText(t.charged), "   0:02:00");
        EXPECT_EQ(AnalysisPriceText(t.price), "   2,80 Kč");
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ConnectionLogTest, LongAndExpensiveConnectionsKeepTheRecordSize)
{
    // 12 hours 3 minutes on a Saturday, 1234,56 Kč live.
    const std::int64_t start = PragueTime(2002, 3, 9, 10, 0, 0);
    // 12 h 3 min is 43380 s, at a price of 123456 hundredths.
    const ConnectionRecord longOne{start, start + 12 * 3600 + 180, 2, 0, false, 123456};
    const std::string bytes = BuildLogRecord(longOne);
    // However wide the duration and price, each record stays kLogRecordSize bytes long.
    ASSERT_EQ(bytes.size(), kLogRecordSize);
    // The 12 hours fill the single hour column with '<', the character twelve places after '0'.
    EXPECT_EQ(bytes.substr(43, 7), "<:03:00");
    EXPECT_EQ(bytes.substr(51, 6), " 1234,");

    Write(std::string(kLogHeaderRecord) + bytes + kMondayRecord);
    ASSERT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
    std::uint64_t seconds = 0;
    for (const ConnectionSegment& s : segments) {
        seconds += s.seconds;
    }
    // Summed over all segments rather than counted, so the check holds however the load splits a
    // record: 43380 + 30 = 43410 s.
    EXPECT_EQ(seconds, 12u * 3600 + 180 + 30);
}

TEST_F(ConnectionLogTest, EmptyAndMissingFiles)
{
    // A missing file and a folder both fail, and neither shows a message.
    EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Failed);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    EXPECT_EQ(LoadLog(folder, book, settings, prompts), LogLoadResult::Failed);
    Write("");
    // A zero-byte file is Empty, which is not the same as a failure.
    EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Empty);
    Write(std::string(kLogHeaderRecord) + "2002.03.04 2");
    // Fewer bytes than one record after the header are ignored without a message.
    EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded); // a short tail ends silently
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ConnectionLogTest, DamagedRecordsStopTheLoadWithTheirMessage)
{
    struct Damage
    {
        const char* name;
        std::string record;
        const char* message;
    };
    // Makes a copy of the Monday record with bytes overwritten at a column: 5 month, 8 day, 15
    // weekday, 20 and 23 start hour and minute, 43 duration hour, 48 duration seconds, 60 line
    // end.
    const auto with = [](std::size_t offset, const std::string& bytes) {
        std::string r = kMondayRecord;
        r.replace(offset, bytes.size(), bytes);
        return r;
    };
    // A record cut to 40 bytes is a read error; every other case keeps the length but breaks a
    // field, so it is a parse error.
    const std::vector<Damage> cases = {
        {"cut short", kMondayRecord.substr(0, 40), msg::kLogReadRecord},
        {"no CR LF", with(60, "  "), msg::kLogParseRecord},
        {"unknown weekday", with(15, "Xy"), msg::kLogParseRecord},
        {"hour 24", with(20, "24"), msg::kLogParseRecord},
        {"minute 60", with(23, "60"), msg::kLogParseRecord},
        {"duration seconds 75", with(48, "75"), msg::kLogParseRecord},
        {"duration hour blank", with(43, " "), msg::kLogParseRecord},
        {"duration hour past the widest", with(43, "\x7F"), msg::kLogParseRecord},
        {"month 13", with(5, "13"), msg::kLogParseRecord},
        {"day 0", with(8, "00"), msg::kLogParseRecord},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        prompts.shown.clear();
        // The damaged record comes last, so a cut-short one really ends the file.
        Write(std::string(kLogHeaderRecord) + kMondayRecord + d.record);
        EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Failed);
        // Exactly one error box per damaged log: the load stops at the first bad record.
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, d.message);
        EXPECT_EQ(prompts.shown[0].title, msg::kTitleError);
    }
}

// A path that is no regular file would block (a FIFO without a writer) or never end (the zero
// device); it is refused like a log that cannot be opened.
TEST_F(ConnectionLogTest, PathsThatAreNoRegularFileAreRefused)
{
    const std::string fifo = path + ".fifo";
    // A FIFO with no writer would block any read that opened it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& p : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(LoadLog(p, book, settings, prompts), LogLoadResult::Failed);
        // AnalyseLog also refuses them, giving zero seconds instead of hanging.
        EXPECT_EQ(AnalyseLog(p, AnalysisFilters{}).seconds, 0u);
    }
    // Refusing such paths is silent, unlike damage.
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(segments.empty());

    // A link to a log is still a log.
    Write(std::string(kLogHeaderRecord) + kMondayRecord);
    const std::string link = path + ".link";
    // The regular-file check follows the link, so a link to a real log loads normally.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_EQ(LoadLog(link, book, settings, prompts), LogLoadResult::Loaded);
    EXPECT_EQ(Analyse(segments, AnalysisFilters{}).seconds, 30u);
}

// A stray line is damage, never an old record: taken for one it would shift every later record out
// of the totals without a word.
TEST_F(ConnectionLogTest, StrayLinesAreDamageNotOldRecords)
{
    const std::string header = kLogHeaderRecord;
    std::string noCr = kMondayRecord;
    // Dropping the CR leaves a 61-byte line that ends in LF alone.
    noCr.erase(60, 1);
    const struct
    {
        const char* name;
        std::string log;
    } cases[] = {
        {"blank line", header + "\r\n" + kMondayRecord},
        {"byte-order mark", "\xEF\xBB\xBF" + header + kMondayRecord},
        {"line one byte short", header + kMondayRecord.substr(1) + kMondayRecord},
        {"line one byte long", header + " " + kMondayRecord + kMondayRecord},
        {"line end without CR", header + noCr + kMondayRecord},
        {"old length with a dash", header + kMondayRecord.substr(0, 56) + "\r\n" + kMondayRecord},
        {"no line end at all", std::string(5000, 'x')},
        {"tail that is no record", header + kMondayRecord + std::string(20, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        Write(c.log);
        EXPECT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Failed);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, msg::kLogParseRecord);
    }
    // No case was taken for an old record.
    EXPECT_FALSE(book.oldRecordSeen);
}

TEST_F(ConnectionLogTest, OldRecordsAreSkippedAndReportedOncePerInstallation)
{
    const std::string oldRecord = "2001.12.24 2 Po + 09:00:00 -> 09:10:00 = 0:10:00   14,00\r\n";
    // Old records are 58 bytes, which is how the loader tells them apart from 62-byte ones.
    ASSERT_EQ(oldRecord.size(), kOldLogRecordSize);
    const std::string january2002 = "2002.01.07 2-0 Po   09:00:00 -> 09:10:00 = 0:10:00  14,00 K\xE8\r\n";
    Write(std::string(kLogHeaderRecord) + oldRecord + kMondayRecord + january2002);

    ASSERT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
    EXPECT_TRUE(book.oldRecordSeen);
    // Both the 2001 record and the January 2002 one are skipped, so only 280 remains, not 280 +
    // 1400.
    EXPECT_EQ(Analyse(segments, AnalysisFilters{}).price, 280u); // only the March record counts
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, msg::kOldRecords);
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Information);
    // The notice is counted in settings; the second load below sees the count and stays silent.
    EXPECT_EQ(settings.oznamenaStaraPolozkaVProtokolu, 1u);

    ASSERT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
    EXPECT_EQ(prompts.shown.size(), 1u);

    // A January 2002 record alone is old too.
    Write(std::string(kLogHeaderRecord) + january2002);
    LogBook fresh;
    TarimetrSettings unsaid;
    RecordingPrompts other;
    // New settings and prompts have no count yet, so a January 2002 record alone brings the notice
    // back.
    ASSERT_EQ(LoadLog(path, fresh, unsaid, other), LogLoadResult::Loaded);
    EXPECT_TRUE(fresh.oldRecordSeen);
    EXPECT_EQ(other.shown.size(), 1u);
}

TEST_F(ConnectionLogTest, RecordYearsExtendTheYearList)
{
    std::string later = kMondayRecord;
    later.replace(0, 4, "2150");
    Write(std::string(kLogHeaderRecord) + later);
    ASSERT_EQ(LoadLog(path, book, settings, prompts), LogLoadResult::Loaded);
    // A record's year beyond the built-in list is added at its end.
    EXPECT_EQ(book.years.Entries().back(), "2150");
}

TEST_F(ConnectionLogTest, AppendFailureIsReported)
{
    const ConnectionRecord r{PragueTime(2002, 3, 4, 9, 0, 0), PragueTime(2002, 3, 4, 9, 0, 30), 2, 0, false, 280};
    // The folder does not exist, so the real file layer refuses and the failure is shown.
    EXPECT_FALSE(AppendLogRecord(files, path + "/missing/folder.txt", r, prompts));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, msg::kLogWriteFailed);

    // Whatever the file layer says goes: a refused append is reported, a good one silently.
    test::FakeLogFile fake;
    prompts.shown.clear();
    fake.fail = true;
    // The failure comes from the file layer alone; the record itself is fine.
    EXPECT_FALSE(AppendLogRecord(fake, "p.txt", r, prompts));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, msg::kTitleError);
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Error);
    fake.fail = false;
    EXPECT_TRUE(AppendLogRecord(fake, "p.txt", r, prompts));
    EXPECT_EQ(prompts.shown.size(), 1u);
    // Both calls reached the fake, the refused one included; each passes the header along with the
    // record bytes.
    ASSERT_EQ(fake.appends.size(), 2u);
    EXPECT_EQ(fake.appends[1].path, "p.txt");
    EXPECT_EQ(fake.appends[1].header, std::string(kLogHeaderRecord));
    EXPECT_EQ(fake.appends[1].bytes, kMondayRecord);
}

} // namespace
} // namespace tarimetr
