/*
 * Checks that SingleInstance lets one holder at a time own a lock file in a runtime folder that
 * belongs to the caller alone. The tests cover several ways the lock is freed: Release,
 * destruction, or the death of the holding process, even when the file is left on disk. They also
 * check that links, plain files and folders others can enter are refused with a reason.
 * AppFolders::ChooseRuntimeFolder is tested on its own: it takes the first candidate that is
 * private or can be created private. Its per-candidate reasons are joined when none fits. A last
 * test covers how LockFileName builds the file name.
 */
#include <platform/SingleInstance.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public testing::Test
{
protected:
    // The run folder does not exist at the start, so Acquire must create it.
    fs::path LockFile() const { return m_folder / "run" / "tarimetr-_0.lock"; }

    testsupport::TempDir m_temp{"platform-lock"};
    // Members initialise in declaration order, so this reference stays valid only while it is
    // declared after m_temp.
    const fs::path& m_folder = m_temp.path();
};

TEST_F(SingleInstanceTest, SecondCopyIsToldAnotherHoldsItUntilTheFirstEnds)
{
    SingleInstance first(LockFile());
    ASSERT_EQ(first.Acquire(), SingleInstance::Result::Acquired) << first.Error();
    // Acquiring again on an object that already holds the lock still reports Acquired.
    EXPECT_EQ(first.Acquire(), SingleInstance::Result::Acquired);
    // The folder Acquire created is owner-only, mode 0700.
    EXPECT_EQ(fs::status(LockFile().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    {
        SingleInstance second(LockFile());
        EXPECT_EQ(second.Acquire(), SingleInstance::Result::HeldByAnother);
        EXPECT_FALSE(second.Holds());
        // Losing to another holder is not a failure, so no reason is given.
        EXPECT_TRUE(second.Error().empty());
    }
    // The failed attempt above must not have disturbed the first holder.
    SingleInstance third(LockFile());
    // This shows that the refused second object, on its destruction, did not release or remove the
    // first one's lock.
    EXPECT_EQ(third.Acquire(), SingleInstance::Result::HeldByAnother);

    first.Release();
    // An object once refused may try again and succeed after the holder releases.
    EXPECT_EQ(third.Acquire(), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, LockIsFreedByDestruction)
{
    {
        SingleInstance first(LockFile());
        ASSERT_EQ(first.Acquire(), SingleInstance::Result::Acquired) << first.Error();
    }
    SingleInstance again(LockFile());
    EXPECT_EQ(again.Acquire(), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, AnotherProcessHoldsItWhileAliveAndALeftoverFileDoesNotBlock)
{
    // Two pipes give a handshake, so the parent checks only while the child is known to hold the
    // lock and the child exits only when told.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the lock, says so, and dies without releasing it when told to go.
        SingleInstance lock(LockFile());
        const char result = lock.Acquire() == SingleInstance::Result::Acquired ? 'A' : 'F';
        (void)!::write(toParent[1], &result, 1);
        char go = 0;
        (void)!::read(toChild[0], &go, 1);
        ::_exit(0);
    }
    char result = 0;
    ASSERT_EQ(::read(toParent[0], &result, 1), 1);
    ASSERT_EQ(result, 'A');

    SingleInstance here(LockFile());
    // A lock held by another process counts as held, not just one held by another object here.
    EXPECT_EQ(here.Acquire(), SingleInstance::Result::HeldByAnother);

    (void)!::write(toChild[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);

    // The dead holder's file is still there, yet it does not block. The lock ends with the holding
    // process, not with the file.
    ASSERT_TRUE(fs::exists(LockFile()));
    EXPECT_EQ(here.Acquire(), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, UnusableFolderFailsWithAReason)
{
    const fs::path file = m_folder / "plain-file";
    std::ofstream(file) << "x";
    // The lock path runs through a plain file, so its folder can never be created. The reason
    // given must name that file.
    SingleInstance lock(file / "tarimetr-_0.lock");
    EXPECT_EQ(lock.Acquire(), SingleInstance::Result::Failed);
    EXPECT_NE(lock.Error().find("plain-file"), std::string::npos) << lock.Error();
    EXPECT_FALSE(lock.Holds());
}

TEST_F(SingleInstanceTest, ALinkOrAnOpenFolderIsNeverUsed)
{
    // A link planted as the lock file: nothing is created where it points.
    fs::create_directory(m_folder / "run");
    fs::permissions(m_folder / "run", fs::perms::owner_all);
    // The planted link sits in a folder that is already owner-only, so the link alone is what
    // Acquire must refuse.
    fs::create_symlink(m_folder / "chosen-by-them", LockFile());
    SingleInstance planted(LockFile());
    EXPECT_EQ(planted.Acquire(), SingleInstance::Result::Failed);
    EXPECT_FALSE(fs::exists(m_folder / "chosen-by-them"));

    // A folder others may enter could hold their files under our names.
    fs::create_directory(m_folder / "open");
    // Here the group and others have no write permission, only read and enter, and that is still
    // enough for refusal.
    fs::permissions(m_folder / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    SingleInstance open(m_folder / "open" / "quillbox-_0.lock");
    EXPECT_EQ(open.Acquire(), SingleInstance::Result::Failed);
    EXPECT_NE(open.Error().find("open"), std::string::npos) << open.Error();
    EXPECT_FALSE(fs::exists(m_folder / "open" / "quillbox-_0.lock"));

    // No runtime folder at all: a failure, not a lock in the current folder.
    SingleInstance none{fs::path()};
    EXPECT_EQ(none.Acquire(), SingleInstance::Result::Failed);
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsTheFirstOneThatIsOursAloneOrCanBeMadeSo)
{
    const fs::path missing = m_folder / "missing";
    const fs::path ours = m_folder / "ours";
    const fs::path open = m_folder / "open";
    const fs::path link = m_folder / "link";
    const fs::path theirs = m_folder / "theirs";
    // Missing and cannot be made, even by root: as /run/user/<uid> where no login session made it.
    const fs::path uncreatable = "/proc/no-runtime-folder-here";
    ASSERT_FALSE(fs::exists(uncreatable));
    std::ofstream(m_folder / "file") << "x";
    const fs::path unmakeable = m_folder / "file" / "run";
    fs::create_directory(ours);
    fs::permissions(ours, fs::perms::owner_all);
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::others_all);
    fs::create_symlink(ours, link);
    fs::create_directory(theirs);
    fs::permissions(theirs, fs::perms::owner_all);
    // Giving the folder away needs privilege, so the check that uses it runs only when this
    // succeeds.
    const bool canGiveAway = ::chown(theirs.c_str(), 65534, 65534) == 0;

    // Order decides: the open folder and the link are skipped, and ours, though already fine, wins
    // over missing because it comes first.
    EXPECT_EQ(AppFolders::ChooseRuntimeFolder({open, link, ours, missing}), ours);
    EXPECT_EQ(AppFolders::ChooseRuntimeFolder({uncreatable, open, ours}), ours);
    // The empty path, the uncreatable path and the one under a file are skipped. Missing is then
    // created and chosen ahead of ours.
    EXPECT_EQ(AppFolders::ChooseRuntimeFolder({fs::path(), uncreatable, unmakeable, missing, ours}), missing);
    EXPECT_EQ(fs::status(missing).permissions() & fs::perms::all, fs::perms::owner_all);
    if (canGiveAway) {
        EXPECT_EQ(AppFolders::ChooseRuntimeFolder({theirs, ours}), ours);
    }
    // None usable: each candidate's own reason.
    std::string why;
    // When nothing fits, the result is an empty path and the reason string collects one reason per
    // candidate.
    EXPECT_EQ(AppFolders::ChooseRuntimeFolder({uncreatable, unmakeable, open, link}, &why), fs::path());
    for (const auto& reason : {"cannot create " + uncreatable.string(), unmakeable.string() + ": Not a directory",
                               open.string() + " is not", link.string() + " is a symbolic link"})
        EXPECT_NE(why.find(reason), std::string::npos) << why;

    // The lock lands in the first folder that works, and says every reason when none does.
    SingleInstance lock(std::vector<fs::path>{uncreatable, m_folder / "cache" / "runtime-testhost"},
                        "tarimetr-_0.lock");
    EXPECT_EQ(lock.Acquire(), SingleInstance::Result::Acquired) << lock.Error();
    // The second candidate is used, with its missing parent "cache" created too.
    EXPECT_EQ(lock.LockFile(), m_folder / "cache" / "runtime-testhost" / "tarimetr-_0.lock");
    SingleInstance none(std::vector<fs::path>{uncreatable, open}, "tarimetr-_0.lock");
    EXPECT_EQ(none.Acquire(), SingleInstance::Result::Failed);
    // Each rejected candidate's path appears in the combined error.
    EXPECT_NE(none.Error().find(uncreatable.string()), std::string::npos) << none.Error();
    EXPECT_NE(none.Error().find(open.string()), std::string::npos) << none.Error();
}

TEST(SingleInstance, LockFileIsNamedAfterProgramAndDisplay)
{
    FakeEnvironment environment;
    environment.variables = {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"DISPLAY", ":1"}};
    // The folder variable does not appear in the name. Program "quillbox" with DISPLAY ":1" gives
    // "quillbox-_1.lock".
    EXPECT_EQ(SingleInstance::LockFileName(AppFolders("quillbox", environment), environment), "quillbox-_1.lock");
}

} // namespace
} // namespace platform
