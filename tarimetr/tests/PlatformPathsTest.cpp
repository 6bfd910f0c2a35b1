/*
 * Checks where DefaultLogPath puts the log and that SystemDefaultPaths makes the alert tone only
 * when it is missing. Each test works in its own mkdtemp folder and removes it at the end. The
 * tone test points XDG_DATA_HOME at that folder and restores the variable afterwards.
 */
#include <tarimetr/PlatformPaths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace tarimetr {
namespace {

TEST(PlatformPaths, LogBesideTheProgramOnlyWhenWritable)
{
    char pattern[] = "/tmp/tarimetr-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // A writable program folder keeps the log beside the program, with one separator added.
    EXPECT_EQ(DefaultLogPath(dir, "/data/"), dir + "/protokol.txt");
    EXPECT_EQ(DefaultLogPath("/nonexistent/folder/", "/data/"), "/data/protokol.txt");
    // An empty program folder falls back too, and a data folder without a trailing slash still
    // gets one.
    EXPECT_EQ(DefaultLogPath("", "/data"), "/data/protokol.txt");
    std::filesystem::remove_all(dir);
}

/// Counts the tones asked for and leaves a file where each should be.
class CountingTone : public AlertToneWriter
{
public:
    bool WriteAlertTone(const std::string& path) override
    {
        paths.push_back(path);
        // Leaving a real file lets the second SystemDefaultPaths call find the tone already there.
        std::ofstream(path) << "tone";
        return true;
    }
    std::vector<std::string> paths;
};

TEST(PlatformPaths, AlertToneIsMadeOnlyWhenMissing)
{
    char pattern[] = "/tmp/tarimetr-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv gave.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);

    CountingTone tone;
    const DefaultPaths first = SystemDefaultPaths(tone);
    const DefaultPaths second = SystemDefaultPaths(tone);
    EXPECT_EQ(first.soundPath, dir + "/tarimetr/upozorneni.wav");
    EXPECT_EQ(second.soundPath, first.soundPath);
    EXPECT_EQ(tone.paths, std::vector<std::string>{first.soundPath}); // the folder was made for it

    if (old != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tarimetr
