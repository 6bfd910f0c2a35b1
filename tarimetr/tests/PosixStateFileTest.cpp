#include <tarimetr/PosixStateFile.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace tarimetr;

TEST(PosixStateFile, ReplacesWholeAndLeavesNoTemporaryFile)
{
    testsupport::TempDir dir("tarimetr-state");
    PosixStateFile file;
    const std::string path = dir.File("bezici-spojeni.txt");
    EXPECT_EQ(file.Read(path).status, StateFileContent::Status::Missing);
    ASSERT_TRUE(file.Replace(path, "first\n"));
    ASSERT_TRUE(file.Replace(path, "second\n"));
    const StateFileContent read = file.Read(path);
    EXPECT_EQ(read.status, StateFileContent::Status::Read);
    EXPECT_EQ(read.bytes, "second\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    file.Remove(path);
    EXPECT_EQ(file.Read(path).status, StateFileContent::Status::Missing);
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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Something under the name that is no file to read must be told apart from no file at all: the
// first may hold a connection the user would lose without a word.
TEST(PosixStateFile, WhatCannotBeReadIsToldApartFromNothing)
{
    testsupport::TempDir dir("tarimetr-state");
    PosixStateFile file;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        const StateFileContent read = file.Read(dir.File(name));
        EXPECT_EQ(read.status, StateFileContent::Status::Failed) << name;
        EXPECT_EQ(read.error, "není to obyčejný soubor") << name;
    }
    // A path through a file is simply not there.
    dir.Write("plain", "x");
    EXPECT_EQ(file.Read(dir.File("plain/below")).status, StateFileContent::Status::Missing);
}
