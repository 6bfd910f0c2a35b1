/*
 * Tests how DefaultFilePaths picks the log and alert-tone paths from AppFolders built over a fake
 * environment. The log goes in the program's folder when that folder holds the portable marker,
 * falls back to the data folder, and goes to the working folder when no folder is known. The tone
 * is written through an AlertToneWriter only when its file is missing, and CountingTone records
 * each write.
 */
#include <tarimetr/DefaultFiles.h>

#include <platform/Environment.h>
#include <testing/TempDir.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarimetr {
namespace {

namespace fs = std::filesystem;

/// Records the tones asked for and leaves a file where each should be.
class CountingTone : public AlertToneWriter
{
public:
    // Leaves a real file at the path, so a later call sees the tone as present.
    bool WriteAlertTone(const std::string& path) override
    {
        paths.push_back(path);
        testsupport::WriteFile(path, "tone");
        return true;
    }
    std::vector<std::string> paths;
};

TEST(DefaultFiles, LogBesideTheProgramOnlyWhenWritable)
{
    const testsupport::TempDir dir("tarimetr-paths");
    fs::create_directory(dir / "bin");
    // The marker makes the bin folder count as a portable install.
    testsupport::WriteFile(dir / "bin" / platform::AppFolders::kPortableMarker, "");
    const std::string data = dir.File("data/tarimetr");
    struct Case
    {
        const char* name;
        fs::path executable;
        bool dataHome;
        std::string log;
        std::string sound;
    };
    const std::vector<Case> cases = {
        {"portable install", dir / "bin/tarimetr", true, dir.File("bin/protokol.txt"), data + "/upozorneni.wav"},
        {"folder not there", "/nonexistent/folder/tarimetr", true, data + "/protokol.txt", data + "/upozorneni.wav"},
        {"program unknown", {}, true, data + "/protokol.txt", data + "/upozorneni.wav"},
        // Nothing known: the log in the working folder, no tone at all.
        {"no folders", {}, false, "protokol.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeEnvironment environment;
        if (c.dataHome) {
            // Without XDG_DATA_HOME and with no program path, no data folder exists at all.
            environment.variables["XDG_DATA_HOME"] = dir.File("data");
        }
        environment.executable = c.executable;
        CountingTone tone;
        const DefaultPaths paths = DefaultFilePaths(platform::AppFolders("tarimetr", environment), tone);
        EXPECT_EQ(paths.logPath, c.log);
        EXPECT_EQ(paths.soundPath, c.sound);
        // Deleting the data folder means each case starts without a tone file and writes its own.
        fs::remove_all(dir / "data");
    }
}

TEST(DefaultFiles, AlertToneIsMadeOnlyWhenMissing)
{
    const testsupport::TempDir dir("tarimetr-data");
    platform::FakeEnvironment environment;
    environment.variables["HOME"] = dir.path().string();
    const platform::AppFolders folders("tarimetr", environment);

    CountingTone tone;
    const DefaultPaths first = DefaultFilePaths(folders, tone);
    const DefaultPaths second = DefaultFilePaths(folders, tone);
    EXPECT_EQ(first.soundPath, dir.File(".local/share/tarimetr/upozorneni.wav"));
    EXPECT_EQ(second.soundPath, first.soundPath);
    // Two calls cause exactly one write, the second finding the file the first left.
    EXPECT_EQ(tone.paths, std::vector<std::string>{first.soundPath}); // the folder was made for it
}

} // namespace
} // namespace tarimetr
