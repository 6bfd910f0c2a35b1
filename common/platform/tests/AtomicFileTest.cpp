#include <platform/AtomicFile.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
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

// A dotfiles set-up: the settings file is a link into the user's own collection.
struct UserLinkCase
{
    const char* name;
    const char* linkText;  // what the link in cfg/ holds
    const char* midLink;   // a second link in dot/ named "mid", pointing here, or nullptr
    const char* finalName; // the file in dot/ that must end up written
    bool targetExists;
};

void PrintTo(const UserLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class AtomicFileUserLinkTest : public AtomicFileTest, public testing::WithParamInterface<UserLinkCase>
{};

TEST_P(AtomicFileUserLinkTest, IsWrittenThroughAndKept)
{
    const UserLinkCase& c = GetParam();
    const fs::path cfg = m_temp / "cfg";
    const fs::path dot = m_temp / "dot";
    fs::create_directories(cfg);
    fs::create_directories(dot);
    const fs::path final = dot / c.finalName;
    if (c.targetExists)
        WriteFile(final, "old");
    if (c.midLink)
        fs::create_symlink(c.midLink, dot / "mid");
    std::string linkText = c.linkText;
    if (linkText.starts_with('/'))
        linkText = (m_temp.path().string() + linkText);
    fs::create_symlink(linkText, cfg / "pravex.ini");

    EXPECT_EQ(WriteFileAtomically(cfg / "pravex.ini", "new"), 0);

    EXPECT_TRUE(fs::is_symlink(cfg / "pravex.ini"));
    EXPECT_EQ(fs::read_symlink(cfg / "pravex.ini"), fs::path(linkText));
    EXPECT_EQ(ReadFile(final), "new");
    EXPECT_EQ(ReadFile(cfg / "pravex.ini"), "new");
    // No temporary file left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(cfg), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dot), fs::directory_iterator()), c.midLink ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AtomicFileUserLinkTest,
                         testing::Values(UserLinkCase{"Absolute", "/dot/pravex.ini", nullptr, "pravex.ini", true},
                                         UserLinkCase{"RelativeChain", "../dot/mid", "real.ini", "real.ini", true},
                                         UserLinkCase{"ToAFileYetToBeMade", "../dot/pravex.ini", nullptr, "pravex.ini",
                                                      false}),
                         [](const testing::TestParamInfo<UserLinkCase>& info) { return std::string(info.param.name); });

TEST_F(AtomicFileTest, TheTargetsModeIsKeptThroughALink)
{
    WriteFile(m_temp / "real", "old");
    ASSERT_EQ(::chmod((m_temp / "real").c_str(), 0640), 0);
    fs::create_symlink("real", m_temp / "link");
    EXPECT_EQ(WriteFileAtomically(m_temp / "link", "new"), 0);
    EXPECT_EQ(ModeOf(m_temp / "real"), 0640u);
    EXPECT_EQ(ReadFile(m_temp / "real"), "new");
}

TEST_F(AtomicFileTest, AChainOfLinksThatNeverEndsIsRefused)
{
    fs::create_symlink("b", m_temp / "a");
    fs::create_symlink("a", m_temp / "b");
    EXPECT_EQ(WriteFileAtomically(m_temp / "a", "x"), ELOOP);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

// Runs `write` as the user "nobody" in a child and gives its result (root only: the caller skips).
int AsNobody(const std::function<int()>& write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        ::_exit(write());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A link someone else could have aimed is neither followed nor replaced: the write fails and both
// the link and the file it names stay as they were.
TEST_F(AtomicFileTest, LinksAnotherUserCouldAimAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of other users";
    ASSERT_EQ(::chmod(m_temp.path().c_str(), 0755), 0);
    const fs::path victim = m_temp / "victim";
    WriteFile(victim, "precious");

    // Another (non-root) user's link in this user's own folder.
    fs::create_symlink(victim, m_temp / "foreign");
    ASSERT_EQ(::lchown((m_temp / "foreign").c_str(), 65534, 65534), 0);
    EXPECT_EQ(WriteFileAtomically(m_temp / "foreign", "report"), EACCES);

    // In a sticky folder everyone may write to: root's link is not nobody's own, but nobody's is.
    const fs::path shared = m_temp / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(victim, shared / "roots");
    const fs::path mine = m_temp / "nobodys";
    fs::create_directory(mine);
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    fs::create_symlink(mine / "stat.txt", shared / "own");
    ASSERT_EQ(::lchown((shared / "own").c_str(), 65534, 65534), 0);
    EXPECT_EQ(AsNobody([&] { return WriteFileAtomically(shared / "roots", "report"); }), EACCES);
    EXPECT_EQ(AsNobody([&] { return WriteFileAtomically(shared / "own", "report"); }), 0);

    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(m_temp / "foreign"));
    EXPECT_TRUE(fs::is_symlink(shared / "roots"));
    EXPECT_TRUE(fs::is_symlink(shared / "own"));
    EXPECT_EQ(ReadFile(mine / "stat.txt"), "report");
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 2);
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

// A writer killed while saving leaves its temporary file; the next write of that file removes it,
// but never a temporary a live writer holds, one just made, another file's, or a stranger's name.
TEST_F(AtomicFileTest, AKilledWritersTemporaryGoesWhenTheFileIsWrittenAgain)
{
    WriteFile(m_temp / "pravex.ini", "earlier");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(m_temp / "pravex.ini");
        (void)(file.Open() && file.Write("half"));
        ::_exit(0); // no destructor runs, as when killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(Names().size(), 2u);

    AtomicFile live(m_temp / "pravex.ini");
    ASSERT_TRUE(live.Open());
    const std::vector<std::string> kept{".other.ini.AbCd1234.tmp", ".pravex.ini.AbCd.tmp", ".pravex.ini.Fresh123.tmp"};
    for (const std::string& name : kept)
        WriteFile(m_temp / name, "x");
    // Everything but the fresh one looks old.
    const timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const std::string& name : Names()) {
        if (name != "pravex.ini" && name != ".pravex.ini.Fresh123.tmp") {
            ASSERT_EQ(::utimensat(AT_FDCWD, (m_temp / name).c_str(), longAgo, 0), 0) << name;
        }
    }

    EXPECT_EQ(WriteFileAtomically(m_temp / "pravex.ini", "now"), 0);

    std::vector<std::string> expected = kept;
    expected.push_back(live.TemporaryPath().filename().string());
    expected.push_back("pravex.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(ReadFile(m_temp / "pravex.ini"), "now");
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
