#include <platform/AtomicFile.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

class AtomicFileTest : public testing::Test
{
protected:
    // Every name in the folder: a failed write must leave no temporary file behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_temp.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static mode_t ModeOf(const fs::path& path)
    {
        struct stat st
        {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    testsupport::TempDir m_temp{"platform-atomic"};
};

TEST_F(AtomicFileTest, ReplacesTheFileOnlyAtCommitAndKeepsItsMode)
{
    const fs::path target = m_temp / "pravex.ini";
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    // Larger than one block, in small and large pieces, to cross the gathering threshold.
    const std::string big(3 << 20, 'x');
    ASSERT_TRUE(file.Write("head;"));
    ASSERT_TRUE(file.Write(big));
    ASSERT_TRUE(file.Write(";tail"));
    EXPECT_EQ(ReadFile(target), "old") << "readers see the earlier file until the commit";
    ASSERT_TRUE(file.Commit()) << file.Error();

    EXPECT_EQ(ReadFile(target), "head;" + big + ";tail");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"pravex.ini"});
}

TEST_F(AtomicFileTest, NewFilesFollowTheUmaskOrArePrivate)
{
    const mode_t previous = ::umask(022);
    EXPECT_EQ(WriteFileAtomically(m_temp / "shared", "a"), 0);
    EXPECT_EQ(WriteFileAtomically(m_temp / "private", "b", FileAccess::Private), 0);
    // An existing file asked to be private loses its group and other bits.
    WriteFile(m_temp / "was-open", "c");
    ::chmod((m_temp / "was-open").c_str(), 0666);
    EXPECT_EQ(WriteFileAtomically(m_temp / "was-open", "d", FileAccess::Private), 0);
    ::umask(previous);

    EXPECT_EQ(ModeOf(m_temp / "shared"), 0644u);
    EXPECT_EQ(ModeOf(m_temp / "private"), 0600u);
    EXPECT_EQ(ModeOf(m_temp / "was-open"), 0600u);
    EXPECT_EQ(ReadFile(m_temp / "was-open"), "d");
}

TEST_F(AtomicFileTest, ANameAtTheLengthLimitStillGetsATemporaryBeside)
{
    const fs::path target = m_temp / std::string(255, 'n');
    EXPECT_EQ(WriteFileAtomically(target, "long"), 0);
    EXPECT_EQ(ReadFile(target), "long");
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(AtomicFileTest, APlantedSymlinkIsReplacedNotFollowed)
{
    const fs::path elsewhere = m_temp / "victim";
    WriteFile(elsewhere, "precious");
    fs::create_symlink(elsewhere, m_temp / "stat.txt");

    EXPECT_EQ(WriteFileAtomically(m_temp / "stat.txt", "report"), 0);

    EXPECT_EQ(ReadFile(elsewhere), "precious");
    EXPECT_FALSE(fs::is_symlink(m_temp / "stat.txt"));
    EXPECT_EQ(ReadFile(m_temp / "stat.txt"), "report");
}

TEST_F(AtomicFileTest, AFolderOrFifoUnderTheNameIsRefusedAndLeftAlone)
{
    fs::create_directory(m_temp / "folder");
    ASSERT_EQ(::mkfifo((m_temp / "fifo").c_str(), 0600), 0);

    // A FIFO would block an ordinary open() for writing until a reader came.
    EXPECT_EQ(WriteFileAtomically(m_temp / "folder", "x"), EISDIR);
    EXPECT_EQ(WriteFileAtomically(m_temp / "fifo", "x"), EEXIST);
    EXPECT_EQ(WriteFileAtomically(m_temp / "missing" / "file", "x"), ENOENT);

    EXPECT_TRUE(fs::is_directory(m_temp / "folder"));
    EXPECT_TRUE(fs::is_fifo(m_temp / "fifo"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder"}));
}

TEST_F(AtomicFileTest, AFolderAppearingAtTheLastMomentFailsTheRenameAndCleansUp)
{
    AtomicFile file(m_temp / "late");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("bytes"));
    fs::create_directory(m_temp / "late");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_EQ(Names(), std::vector<std::string>{"late"});
    EXPECT_FALSE(file.Write("more")) << "a failed file stays failed";
}

TEST_F(AtomicFileTest, DroppedWithoutCommitLeavesTheEarlierFile)
{
    WriteFile(m_temp / "clip", "earlier");
    {
        AtomicFile file(m_temp / "clip");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(std::string(2 << 20, 'z')));
        EXPECT_EQ(Names().size(), 2u);
    }
    EXPECT_EQ(ReadFile(m_temp / "clip"), "earlier");
    EXPECT_EQ(Names(), std::vector<std::string>{"clip"});
}

TEST_F(AtomicFileTest, AnUnwritableFolderFailsWithoutTouchingTheFile)
{
    WriteFile(m_temp / "options", "earlier");
    ::chmod(m_temp.path().c_str(), 0555);
    // Root may write anywhere: try as an ordinary user, in a child that gives up root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(WriteFileAtomically(m_temp / "options", "new"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(m_temp.path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    EXPECT_EQ(ReadFile(m_temp / "options"), "earlier");
    EXPECT_EQ(Names(), std::vector<std::string>{"options"});
}

TEST_F(AtomicFileTest, AFileSizeLimitKeepsTheEarlierFileAndLeavesNoTemporary)
{
    WriteFile(m_temp / "capture.pvx", "earlier capture");
    // The limit binds the whole process, so it is set in a child; SIGXFSZ ignored turns the
    // kernel's kill into EFBIG, as the programs have it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        ::_exit(WriteFileAtomically(m_temp / "capture.pvx", std::string(1 << 20, 'c')));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    EXPECT_EQ(ReadFile(m_temp / "capture.pvx"), "earlier capture");
    EXPECT_EQ(Names(), std::vector<std::string>{"capture.pvx"});
}

} // namespace
} // namespace platform
