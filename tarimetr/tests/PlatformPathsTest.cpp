#include <tarimetr/PlatformPaths.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tarimetr {
namespace {

TEST(PlatformPaths, LogBesideTheProgramOnlyWhenWritable)
{
    char pattern[] = "/tmp/tarimetr-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    EXPECT_EQ(DefaultLogPath(dir, "/data/"), dir + "/protokol.txt");
    EXPECT_EQ(DefaultLogPath("/nonexistent/folder/", "/data/"), "/data/protokol.txt");
    EXPECT_EQ(DefaultLogPath("", "/data"), "/data/protokol.txt");

    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tarimetr
