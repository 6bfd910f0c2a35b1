#include <quillbox/DiskFolder.h>
#include <quillbox/Options.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quillbox {
namespace {

/// Limits the size of files this process may write, as a full disk would, for one scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(DiskFolderTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_TRUE(folder.Write("Clip0_1.TXT", "old clip"));
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(folder.Write("Clip0_1.TXT", std::string(100000, 'n')));
    }
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "old clip");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(DiskFolderTest, WriteManyReplacesEachFileOrLeavesItWhole)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_TRUE(folder.Write("Clip0_1.TXT", "old 1"));
    ASSERT_TRUE(folder.Write("Clip0_2.TXT", "old 2"));
    const std::string big(100000, 'n');
    const std::vector<std::pair<std::string, std::string_view>> files = {
        {"Clip0_1.TXT", "new 1"}, {"Clip0_2.TXT", big}, {"Clip0_3.TXT", "new 3"}};
    std::vector<bool> written;
    {
        FileSizeLimit limit(4096);
        written = folder.WriteMany(files);
    }
    EXPECT_EQ(written, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "new 1");
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "old 2");
    EXPECT_EQ(dir.Read("Clip0_3.TXT"), "new 3");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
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
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST(DiskFolderTest, ReadsOnlyRegularFiles)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    ASSERT_EQ(mkfifo(dir.File("Clip0_1.TXT").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "Clip0_2.TXT");
    EXPECT_TRUE(folder.Exists("Clip0_1.TXT"));
    EXPECT_EQ(folder.Read("Clip0_1.TXT"), std::nullopt); // would block if opened as a pipe
    EXPECT_EQ(folder.Read("Clip0_2.TXT"), std::nullopt);
    EXPECT_EQ(folder.Read("Clip0_3.TXT"), std::nullopt);
    EXPECT_TRUE(folder.Remove("Clip0_3.TXT"));
}

} // namespace
} // namespace quillbox
