/*
 * Checks how DiskFolder keeps the clip files on disk. A failed write must leave the old file whole
 * and no extra file behind. WriteMany stops at the first failure, new files get mode 0600, and
 * Read opens only regular files. Links are followed only when they belong to the user and end at a
 * regular file within the size bound, and MakeFolder creates private folders without changing
 * existing ones. Each test makes its own TempDir, so no state passes between tests.
 */
#include <quillbox/DiskFolder.h>
#include <quillbox/Options.h>

#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbox {
namespace {

using testsupport::FileSizeLimit;

TEST(DiskFolderTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_TRUE(folder.Write("Clip0_1.TXT", "old clip"));
    {
        // The size limit lasts only for this block, so the read-back below is not bound by it;
        // 100000 bytes against 4096 makes the write fail.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(folder.Write("Clip0_1.TXT", std::string(100000, 'n')));
    }
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "old clip");
    // Exactly one entry is left, the old clip; any file left by the failed write would raise the
    // count to 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(DiskFolderTest, WriteManyStopsAtTheFirstFileThatFailsAndLeavesItWhole)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_TRUE(folder.Write("Clip0_1.TXT", "old 1"));
    ASSERT_TRUE(folder.Write("Clip0_2.TXT", "old 2"));
    const std::string big(100000, 'n');
    const std::vector<std::pair<std::string, std::string_view>> files = {
        {"Clip0_1.TXT", "new 1"}, {"Clip0_2.TXT", big}, {"Clip0_3.TXT", "new 3"}};
    std::vector<int> errors;
    {
        FileSizeLimit limit(4096);
        // WriteMany gives one code per input file, in order: 0 when written, the failure's errno
        // (EFBIG for the 100000-byte clip over the 4096 limit), and ECANCELED for the file it did
        // not try after that.
        errors = folder.WriteMany(files);
    }
    // Clip 3 written after a failed clip 2 would be a clip behind a gap whenever clip 2 was new.
    EXPECT_EQ(errors, (std::vector<int>{0, EFBIG, ECANCELED}));
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "new 1");
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "old 2");
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_3.TXT"));
    // Two entries: Clip0_1 with its new text and Clip0_2 with its old one; no Clip0_3 and no
    // leftover file from the failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(DiskFolderTest, ClipAndOptionsFilesAreReadableByTheOwnerOnly)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_TRUE(folder.Write("Clip0_1.TXT", "secret"));
    ASSERT_TRUE(WriteOptions(folder, Options{}));
    for (const char* name : {"Clip0_1.TXT", kOptionsFileName}) {
        struct stat st
        {};
        ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0);
        // Only the permission bits are compared: 0600 is read and write for the owner and nothing
        // for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST(DiskFolderTest, ReadsOnlyRegularFiles)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    // A FIFO under a clip's name: Exists must report it, but Read must return nullopt rather than
    // open it.
    ASSERT_EQ(mkfifo(dir.File("Clip0_1.TXT").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "Clip0_2.TXT");
    EXPECT_TRUE(folder.Exists("Clip0_1.TXT"));
    EXPECT_EQ(folder.Read("Clip0_1.TXT"), std::nullopt); // would block if opened as a pipe
    EXPECT_EQ(folder.Read("Clip0_2.TXT"), std::nullopt);
    EXPECT_EQ(folder.Read("Clip0_3.TXT"), std::nullopt);
    // Removing a name that is not there counts as success.
    EXPECT_TRUE(folder.Remove("Clip0_3.TXT"));
}

/// How a name in the folder is made, and what reading it gives.
struct ReadCase
{
    const char* what;
    // Builds the entry at `name`, using the files prepared in the `elsewhere` folder, before the
    // DiskFolder is made.
    std::function<void(const testsupport::TempDir& dir, const std::filesystem::path& name)> make;
    // Expected from both ReadFile and Probe.
    FileRead::Status status;
    // Expected contents; empty for every case whose status is not Read.
    std::string bytes;

    // Lets gtest name a failing case by its description instead of printing its fields.
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }
};

class DiskFolderReadCase : public ::testing::TestWithParam<ReadCase>
{};

// `elsewhere` holds a regular file, a folder and a FIFO, and each case points the clip name at one
// of them or writes the file directly. The bound is 16 bytes, so 16 bytes read and 17 give
// TooLarge.
TEST_P(DiskFolderReadCase, FollowsOnlyTheUsersOwnLinksToRegularFilesAndHoldsToTheBound)
{
    const ReadCase& c = GetParam();
    testsupport::TempDir dir("quillbox");
    testsupport::TempDir elsewhere("dotfiles");
    testsupport::WriteFile(elsewhere / "clip", "kept elsewhere");
    std::filesystem::create_directory(elsewhere / "folder");
    ASSERT_EQ(mkfifo((elsewhere / "fifo").c_str(), 0600), 0);
    c.make(elsewhere, dir / "Clip0_1.TXT");
    DiskFolder folder(dir.path());
    const FileRead found = folder.ReadFile("Clip0_1.TXT", 16);
    EXPECT_EQ(found.status, c.status) << c.what << ": " << found.why;
    EXPECT_EQ(found.bytes, c.bytes) << c.what;
    // Probe, given the same bound, must reach the same verdict as ReadFile; only the status is
    // compared.
    EXPECT_EQ(folder.Probe("Clip0_1.TXT", 16).status, c.status) << c.what;
}

// Arguments follow create_symlink: the target first, then the path of the new link.
void Link(const std::filesystem::path& to, const std::filesystem::path& name)
{
    std::filesystem::create_symlink(to, name);
}

// A chain of two links still reads. Links to a folder, a FIFO or a missing target are Unreadable.
// For size, exactly 16 bytes reads and 17 bytes is TooLarge with no bytes returned.
INSTANTIATE_TEST_SUITE_P(
    Names, DiskFolderReadCase,
    ::testing::Values(
        ReadCase{"the user's link to a file", [](const auto& dir, const auto& name) { Link(dir / "clip", name); },
                 FileRead::Status::Read, "kept elsewhere"},
        ReadCase{"a link to a link to a file",
                 [](const auto& dir, const auto& name) {
                     Link(dir / "clip", dir / "link");
                     Link(dir / "link", name);
                 },
                 FileRead::Status::Read, "kept elsewhere"},
        ReadCase{"a link to a folder", [](const auto& dir, const auto& name) { Link(dir / "folder", name); },
                 FileRead::Status::Unreadable, ""},
        ReadCase{"a link to a FIFO", [](const auto& dir, const auto& name) { Link(dir / "fifo", name); },
                 FileRead::Status::Unreadable, ""},
        ReadCase{"a link to nothing", [](const auto& dir, const auto& name) { Link(dir / "gone", name); },
                 FileRead::Status::Unreadable, ""},
        ReadCase{"a file over the bound",
                 [](const auto&, const auto& name) { testsupport::WriteFile(name, std::string(17, 'x')); },
                 FileRead::Status::TooLarge, ""},
        ReadCase{"a file at the bound",
                 [](const auto&, const auto& name) { testsupport::WriteFile(name, std::string(16, 'x')); },
                 FileRead::Status::Read, std::string(16, 'x')}));

TEST(DiskFolderTest, ALinkOwnedByAnotherUserIsNotFollowed)
{
    // Giving a link to another owner requires root, so the test is skipped otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    testsupport::TempDir dir("quillbox");
    testsupport::TempDir elsewhere("dotfiles");
    testsupport::WriteFile(elsewhere / "clip", "someone else's choice");
    std::filesystem::create_symlink(elsewhere / "clip", dir / "Clip0_1.TXT");
    // lchown changes the owner of the link itself, not of the file it points to.
    ASSERT_EQ(lchown(dir.File("Clip0_1.TXT").c_str(), 65534, 65534), 0);
    DiskFolder folder(dir.path());
    // The 1 MiB bound (1 << 20) is far above the clip's size, so the refusal can come only from
    // who owns the link.
    EXPECT_EQ(folder.ReadFile("Clip0_1.TXT", 1 << 20).status, FileRead::Status::Unreadable);
}

TEST(DiskFolderTest, MakeFolderMakesAPrivateFolderAndLeavesAnExistingOnesModeAlone)
{
    testsupport::TempDir dir("quillbox");
    const auto mode = [](const std::filesystem::path& path) {
        struct stat st
        {};
        stat(path.c_str(), &st);
        // Masks with 07777 rather than 0777, so stray setuid, setgid or sticky bits would also
        // fail the comparison.
        return st.st_mode & 07777;
    };
    // Neither "share" nor "quillbox" exists yet, so both levels must be created.
    ASSERT_TRUE(DiskFolder::MakeFolder(dir / "share" / "quillbox"));
    EXPECT_EQ(mode(dir / "share" / "quillbox"), 0700u);

    std::filesystem::create_directory(dir / "shared");
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 0750), 0);
    ASSERT_TRUE(DiskFolder::MakeFolder(dir / "shared"));
    // An existing folder keeps its 0750; MakeFolder only succeeds on it.
    EXPECT_EQ(mode(dir / "shared"), 0750u);

    testsupport::WriteFile(dir / "file", "");
    // A regular file at the path is a failure, not a folder.
    EXPECT_FALSE(DiskFolder::MakeFolder(dir / "file"));
}

} // namespace
} // namespace quillbox
