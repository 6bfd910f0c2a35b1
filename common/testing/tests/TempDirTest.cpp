/*
 * Checks four things: two TempDir objects with one prefix get different folders, and a folder
 * vanishes with its nested content. Files keep their bytes exactly and are replaced on rewrite. A
 * missing file or folder throws. Nested ScopedEnv objects restore a variable's value or its
 * absence.
 */
#include <testing/ScopedEnv.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {
namespace {

TEST(TempDirTest, PrivateFolderRemovedWithItsContent)
{
    std::filesystem::path kept;
    {
        TempDir a("testing-a");
        TempDir b("testing-a");
        kept = a.path();
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(std::filesystem::is_directory(a.path()));
        EXPECT_EQ(a.path().filename().string().rfind("testing-a-", 0), 0u);
        std::filesystem::create_directories(a / "sub" / "deeper");
        a.Write("sub/deeper/f.bin", "x");
    }
    // kept holds a copy of the path, so it can still be checked after both objects are destroyed.
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempDirTest, FilesKeepEveryByte)
{
    TempDir dir;
    // The explicit length 6 keeps the leading zero byte, which would otherwise end the literal at
    // once.
    const std::string bytes("\x00\r\n\xFF\x1A\n", 6);
    const auto path = dir.Write("f.bin", bytes);
    EXPECT_EQ(path, dir / "f.bin");
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(std::filesystem::file_size(path), 6u);
    dir.Write("f.bin", "ab"); // replaced, not appended
    EXPECT_EQ(dir.Read("f.bin"), "ab");
    EXPECT_EQ(dir.File("f.bin"), (dir.path() / "f.bin").string());
    EXPECT_THROW(ReadFile(dir / "missing"), std::runtime_error);
    // WriteFile makes no missing folders, so the open fails and it throws.
    EXPECT_THROW(WriteFile(dir / "no" / "such" / "folder", "x"), std::runtime_error);
}

TEST(ScopedEnvTest, PutsBackWhatWasThere)
{
    unsetenv("TESTSUPPORT_PROBE");
    {
        ScopedEnv set("TESTSUPPORT_PROBE", "one");
        EXPECT_STREQ(std::getenv("TESTSUPPORT_PROBE"), "one");
        {
            ScopedEnv unset("TESTSUPPORT_PROBE", std::nullopt);
            EXPECT_EQ(std::getenv("TESTSUPPORT_PROBE"), nullptr);
        }
        EXPECT_STREQ(std::getenv("TESTSUPPORT_PROBE"), "one");
    }
    EXPECT_EQ(std::getenv("TESTSUPPORT_PROBE"), nullptr);
}

} // namespace
} // namespace testsupport
