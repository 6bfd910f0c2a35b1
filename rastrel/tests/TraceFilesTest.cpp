/*
 * Tests for storing a capture of TraceSize (32767) sample bytes as a raw file, loading it back,
 * counting per-bit level changes between two marks, and writing those counts as text. Each fixture
 * test works in its own temporary folder. LoadTrace copies at most TraceSize bytes over the front
 * of the caller's buffer and leaves the rest. On failure it returns false, puts the path and the
 * reason in the error string, and leaves the buffer as it was. A failed SaveTrace keeps the file
 * it would have replaced, links are written through, and FIFOs are refused rather than waited on.
 */
#include <rastrel/TraceFiles.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace rastrel;
namespace fs = std::filesystem;

namespace {

class TraceFilesTest : public ::testing::Test
{
protected:
    testsupport::TempDir m_dir{"rastrel-files"};
};

// The fixed seed 7 makes every call return the same bytes, so a saved buffer and a freshly built
// one compare equal; each 32-bit draw keeps only its low byte.
TraceBufferType RandomBuffer()
{
    std::mt19937 random(7);
    TraceBufferType buffer;
    for (auto& b : buffer) {
        b = static_cast<std::uint8_t>(random());
    }
    return buffer;
}

} // namespace

TEST_F(TraceFilesTest, SaveAndLoadRoundTripExactly32767Bytes)
{
    const TraceBufferType saved = RandomBuffer();
    std::string error;
    ASSERT_TRUE(SaveTrace(m_dir.File("a.rsq"), saved, error)) << error;
    // The file holds exactly the samples with no header: 32767 bytes for 32767 samples.
    EXPECT_EQ(fs::file_size(m_dir.File("a.rsq")), 32767u);

    TraceBufferType loaded{};
    ASSERT_TRUE(LoadTrace(m_dir.File("a.rsq"), loaded, error)) << error;
    EXPECT_EQ(loaded, saved);
}

TEST_F(TraceFilesTest, ShortFileReplacesOnlyItsSamplesLongFileOnlyTheFirst32767)
{
    TraceBufferType buffer;
    buffer.fill(0x11);
    // A 100-byte file must overwrite samples 0..99 and leave sample 100 onward at the earlier
    // 0x11.
    testsupport::WriteFile(m_dir.File("short.rsq"), std::string(100, static_cast<char>(0xA5)));
    std::string error;
    ASSERT_TRUE(LoadTrace(m_dir.File("short.rsq"), buffer, error)) << error;
    EXPECT_EQ(buffer[0], 0xA5);
    EXPECT_EQ(buffer[99], 0xA5);
    EXPECT_EQ(buffer[100], 0x11);
    EXPECT_EQ(buffer[TraceSize - 1], 0x11);

    // Of 40000 bytes only the first TraceSize are kept, so the last sample becomes 0x3C and
    // nothing is written past the buffer.
    testsupport::WriteFile(m_dir.File("long.rsq"), std::string(40000, static_cast<char>(0x3C)));
    ASSERT_TRUE(LoadTrace(m_dir.File("long.rsq"), buffer, error)) << error;
    EXPECT_EQ(buffer[TraceSize - 1], 0x3C);

    // An empty file loads successfully and changes no sample: buffer[0] still holds 0x3C from the
    // long file.
    testsupport::WriteFile(m_dir.File("empty.rsq"), std::string());
    ASSERT_TRUE(LoadTrace(m_dir.File("empty.rsq"), buffer, error)) << error;
    EXPECT_EQ(buffer[0], 0x3C);
}

TEST_F(TraceFilesTest, FailuresNameTheFileAndKeepTheBuffer)
{
    TraceBufferType buffer;
    buffer.fill(0x42);
    std::string error;
    EXPECT_FALSE(LoadTrace(m_dir.File("missing.rsq"), buffer, error));
    EXPECT_THAT(error, ::testing::HasSubstr("missing.rsq"));
    // The reason is the system's message for the failed open, given next to the file name.
    EXPECT_THAT(error, ::testing::HasSubstr("No such file"));
    EXPECT_EQ(buffer[0], 0x42);

    error.clear();
    EXPECT_FALSE(LoadTrace(m_dir.path().string(), buffer, error)); // a folder
    EXPECT_THAT(error, ::testing::HasSubstr(m_dir.path().string()));
    EXPECT_EQ(buffer[0], 0x42);

    error.clear();
    // Saving into a folder that does not exist fails, and the message names the whole path as
    // given.
    EXPECT_FALSE(SaveTrace(m_dir.File("no/such/folder/a.rsq"), buffer, error));
    EXPECT_THAT(error, ::testing::HasSubstr("no/such/folder/a.rsq"));

    error.clear();
    // WriteStats reports its failures the same way as the trace functions.
    EXPECT_FALSE(WriteStats(m_dir.File("no/stat.txt"), buffer, 0, 10, error));
    EXPECT_THAT(error, ::testing::HasSubstr("no/stat.txt"));
}

TEST(CountChanges, BetweenMarksInsideTheBuffer)
{
    // Bit 0 toggles on every sample, bit 7 every second sample, the rest never.
    TraceBufferType buffer;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Sample i has bit 0 = i & 1 and bit 7 = (i / 2) & 1, e.g. samples 0..3 give 0x00, 0x01,
        // 0x80, 0x81.
        buffer[i] = static_cast<std::uint8_t>((i & 1) | (((i / 2) & 1) << 7));
    }
    struct Case
    {
        // A change is counted for each pair (i, i + 1) with mark1 <= i <= mark2 inside the buffer;
        // bit 7 changes only after odd i, e.g. 11, 13, 15, 17 and 19 for marks 10 and 20, giving
        // 5.
        std::int32_t mark1, mark2, bit0, bit7;
    };
    const Case cases[] = {
        {10, 20, 11, 5}, // transitions after samples 10..20 inclusive
        {20, 10, 0, 0},  // marks in the wrong order count nothing
        {15, 15, 1, 1},
        {-1, 20, 21, 10}, // unset mark1 starts at the first sample
        {10, -1, 0, 0},
        {32760, 32766, 6, 3}, // mark2 + 1 past the end: only the pairs inside
        {0, 40000, TraceSize - 1, (TraceSize - 1) / 2},
    };
    for (const auto& c : cases) {
        const ChangeCounts counts = CountChanges(buffer, c.mark1, c.mark2);
        EXPECT_EQ(counts[0], c.bit0) << c.mark1 << ".." << c.mark2;
        EXPECT_EQ(counts[7], c.bit7) << c.mark1 << ".." << c.mark2;
        // Bits 1..6 are zero in every sample, so their counts must be 0 in every case.
        for (std::size_t n = 1; n < 7; ++n) {
            EXPECT_EQ(counts[n], 0);
        }
    }
}

TEST_F(TraceFilesTest, WriteStatsOverwritesWithEightLines)
{
    TraceBufferType buffer{};
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::uint8_t>(i & 1);
    }
    testsupport::WriteFile(m_dir.File("stat.txt"), std::string(5000, 'x'));
    std::string error;
    // The target already holds 5000 bytes; the exact comparison shows it is truncated rather than
    // overwritten in place. Marks 10 and 20 give 11 bit 0 changes.
    ASSERT_TRUE(WriteStats(m_dir.File("stat.txt"), buffer, 10, 20, error)) << error;
    EXPECT_EQ(testsupport::ReadFile(m_dir.File("stat.txt")),
              "Ch[0]: 11 Changes\nCh[1]: 0 Changes\nCh[2]: 0 Changes\nCh[3]: 0 Changes\n"
              "Ch[4]: 0 Changes\nCh[5]: 0 Changes\nCh[6]: 0 Changes\nCh[7]: 0 Changes\n");

    // With the marks reversed every count is zero, the same text FormatStats makes for an all-zero
    // ChangeCounts.
    ASSERT_TRUE(WriteStats(m_dir.File("stat.txt"), buffer, 20, 10, error)) << error;
    EXPECT_EQ(testsupport::ReadFile(m_dir.File("stat.txt")), FormatStats(ChangeCounts{}));
}

TEST_F(TraceFilesTest, AFailedSaveKeepsTheEarlierCapture)
{
    std::string error;
    // This first save writes TraceSize zero bytes that the failing save below must leave intact.
    ASSERT_TRUE(SaveTrace(m_dir.File("a.rsq"), TraceBufferType{}, error)) << error;
    {
        // The capture is 32767 bytes: a smaller limit fails the write part way, as a full disk does.
        testsupport::FileSizeLimit limit(4096);
        // If the limit could not be set, the save below would succeed, so the test stops here.
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(SaveTrace(m_dir.File("a.rsq"), RandomBuffer(), error));
    }
    EXPECT_THAT(error, ::testing::HasSubstr("a.rsq"));
    // The earlier all-zero capture is read back whole.
    EXPECT_EQ(testsupport::ReadFile(m_dir.File("a.rsq")), std::string(TraceBufferType{}.size(), '\0'));
    // A single directory entry means the failed save left no second file beside a.rsq.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 1);
}

TEST_F(TraceFilesTest, AUsersLinkIsWrittenThroughAndAFifoIsNotWaitedOn)
{
    // A FIFO opened for reading or writing waits for the other end for ever: a hang ends the test.
    ::alarm(10);
    testsupport::WriteFile(m_dir.File("kept"), "earlier");
    // stat.txt is a symbolic link to kept, which already has content.
    fs::create_symlink(m_dir.path() / "kept", m_dir.path() / "stat.txt");
    // Nothing opens the other end of this FIFO, so each call below must return a failure instead
    // of waiting.
    ASSERT_EQ(::mkfifo(m_dir.File("fifo.rsq").c_str(), 0600), 0);
    TraceBufferType buffer{};
    std::string error;

    ASSERT_TRUE(WriteStats(m_dir.File("stat.txt"), buffer, 0, 10, error)) << error;
    // The link survives and the stats land in its target, replacing "earlier".
    EXPECT_TRUE(fs::is_symlink(m_dir.path() / "stat.txt"));
    EXPECT_EQ(testsupport::ReadFile(m_dir.File("kept")), FormatStats(ChangeCounts{}));

    buffer.fill(0x42);
    EXPECT_FALSE(LoadTrace(m_dir.File("fifo.rsq"), buffer, error));
    // A FIFO is refused as not a regular file, and the buffer keeps 0x42.
    EXPECT_THAT(error, ::testing::HasSubstr("Not a regular file"));
    EXPECT_EQ(buffer[0], 0x42);
    EXPECT_FALSE(SaveTrace(m_dir.File("fifo.rsq"), buffer, error));
    EXPECT_FALSE(WriteStats(m_dir.File("fifo.rsq"), buffer, 0, 10, error));
    // Neither SaveTrace nor WriteStats replaced the FIFO with a regular file.
    EXPECT_TRUE(fs::is_fifo(m_dir.path() / "fifo.rsq"));
    ::alarm(0);
}
