#include <tarimetr/PosixLogFile.h>

#include <testing/TempDir.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarimetr {
namespace {

class PosixLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override { path = m_dir.File("protokol.txt"); }

    std::string Read() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// Appends in a child process whose files may not grow past `limit` bytes, so a write stops
    /// part-way exactly as on a full disk. Gives the child's answer.
    bool AppendWithSizeLimit(rlim_t limit, const std::string& header, const std::string& bytes)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            // An append that waits (on a FIFO nobody reads) ends here rather than hanging the test.
            ::alarm(10);
            ::_exit(PosixLogFile().Append(path, header, bytes) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string path;
    PosixLogFile files;

private:
    testsupport::TempDir m_dir{"tarimetr-log"};
};

TEST_F(PosixLogFileTest, HeaderOnlyWhenTheFileIsNew)
{
    ASSERT_TRUE(files.Append(path, "HEAD\r\n", "one\r\n"));
    ASSERT_TRUE(files.Append(path, "HEAD\r\n", "two\r\n"));
    ASSERT_TRUE(files.Append(path, "HEAD\r\n", ""));
    EXPECT_EQ(Read(), "HEAD\r\none\r\ntwo\r\n");

    // An existing file, even an empty one, gets no header.
    std::filesystem::remove(path);
    std::ofstream(path).close();
    ASSERT_TRUE(files.Append(path, "HEAD\r\n", "x"));
    EXPECT_EQ(Read(), "x");
}

TEST_F(PosixLogFileTest, UnwritablePlacesFail)
{
    EXPECT_FALSE(files.Append(path + "/below/a/file", "H", "x"));
    EXPECT_FALSE(files.Append(std::filesystem::path(path).parent_path().string(), "H", "x")); // a folder
}

TEST_F(PosixLogFileTest, AWriteStoppedPartWayLeavesNothingBehind)
{
    const std::string header(62, 'H');
    const std::string record(62, 'R');
    // The record stops after 38 bytes: the log keeps only its header.
    EXPECT_FALSE(AppendWithSizeLimit(100, header, record));
    EXPECT_EQ(Read(), header);
    // The header itself stops part-way: no half-made log stays to spoil later appends.
    std::filesystem::remove(path);
    EXPECT_FALSE(AppendWithSizeLimit(30, header, record));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(files.Append(path, header, record));
    EXPECT_EQ(Read(), header + record);
}

// Appending goes to a regular file only, as reading does: a FIFO hangs the writer for as long as
// nobody reads it, and a FIFO that is read or a device takes the record away from the log.
TEST_F(PosixLogFileTest, AnythingButARegularFileIsRefused)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(AppendWithSizeLimit(RLIM_INFINITY, "H", "x")) << "a FIFO nobody reads";
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(files.Append(path, "H", "x")) << "a FIFO somebody reads";
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
    EXPECT_FALSE(files.Append("/dev/null", "H", "x")) << "a device";
}

} // namespace
} // namespace tarimetr
