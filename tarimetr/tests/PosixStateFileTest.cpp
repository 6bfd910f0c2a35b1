#include <tarimetr/PosixStateFile.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarimetr;

TEST(PosixStateFile, ReplacesWholeAndLeavesNoTemporaryFile)
{
    testsupport::TempDir dir("tarimetr-state");
    PosixStateFile file;
    const std::string path = dir.File("bezici-spojeni.txt");
    EXPECT_FALSE(file.Read(path));
    ASSERT_TRUE(file.Replace(path, "first\n"));
    ASSERT_TRUE(file.Replace(path, "second\n"));
    EXPECT_EQ(file.Read(path), std::optional<std::string>("second\n"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    file.Remove(path);
    EXPECT_FALSE(file.Read(path));
}

TEST(PosixStateFile, AFailedReplaceKeepsTheOldContentAndAFolderIsNoFile)
{
    testsupport::TempDir dir("tarimetr-state");
    PosixStateFile file;
    EXPECT_FALSE(file.Replace(dir.File("missing/state.txt"), "x"));
    // The rename cannot put a file over a folder: the folder stays as it was.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(file.Replace(dir.File("folder"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_FALSE(file.Read(dir.File("folder")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
