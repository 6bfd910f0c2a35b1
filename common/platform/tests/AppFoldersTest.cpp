/*
 * Tests AppFolders and the display-session helpers against a FakeEnvironment, so no real variable,
 * host or program path is read. Parameterised cases check the base-directory rules and which
 * run-time folder is tried first. PortableOrDataFolder is checked for the marker file and for
 * write access, in a child process without root when run as root. DisplayName cases check that
 * every spelling of one X server gives one lock name and that different servers never share one.
 */
#include <platform/AppFolders.h>
#include <platform/DisplaySession.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// One environment and the folders expected from it; an empty string expects an empty path.
struct FolderCase
{
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    const char* config;
    const char* data;
    const char* runtime; // nullptr: the /tmp fallback
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class AppFoldersFromEnvironment : public testing::TestWithParam<FolderCase>
{};

TEST_P(AppFoldersFromEnvironment, FollowTheBaseDirectoryRules)
{
    const FolderCase& c = GetParam();
    FakeEnvironment environment;
    environment.variables = c.variables;
    environment.executable = "/opt/tools/bin/quillbox";
    const AppFolders folders("quillbox", environment);
    EXPECT_EQ(folders.ConfigFolder(), fs::path(c.config));
    EXPECT_EQ(folders.DataFolder(), fs::path(c.data));
    // The uid is read here as the constructor reads it, so the /tmp fallback matches.
    const fs::path runtime = c.runtime ? fs::path(c.runtime) : fs::path("/tmp/runtime-" + std::to_string(::getuid()));
    ASSERT_FALSE(folders.RuntimeCandidates().empty());
    // Only the first candidate is compared; later ones depend on the cache folder and the host
    // name.
    EXPECT_EQ(folders.RuntimeCandidates().front(), runtime);
    // The program folder is the executable's parent, whatever the variables hold.
    EXPECT_EQ(folders.ProgramFolder(), fs::path("/opt/tools/bin"));
}

// The last argument names each instance after its case, so a failure reads as HomeOnly or
// NothingKnown.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppFoldersFromEnvironment,
    testing::Values(
        FolderCase{"HomeOnly",
                   {{"HOME", "/home/jan"}},
                   "/home/jan/.config/quillbox",
                   "/home/jan/.local/share/quillbox",
                   nullptr},
        FolderCase{"XdgVariablesWin",
                   {{"HOME", "/home/jan"},
                    {"XDG_CONFIG_HOME", "/cfg"},
                    {"XDG_DATA_HOME", "/data"},
                    {"XDG_RUNTIME_DIR", "/run/user/1000"}},
                   "/cfg/quillbox",
                   "/data/quillbox",
                   "/run/user/1000"},
        // A relative or empty base directory is ignored rather than taken from the working folder.
        FolderCase{
            "RelativeOrEmptyXdgIgnored",
            {{"HOME", "/home/jan"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}, {"XDG_RUNTIME_DIR", "run"}},
            "/home/jan/.config/quillbox",
            "/home/jan/.local/share/quillbox",
            nullptr},
        FolderCase{"NothingKnown", {}, "", "", nullptr}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(AppFolders, NoProgramPathLeavesTheProgramFolderEmptyAndFilesGoToTheDataFolder)
{
    FakeEnvironment environment;
    environment.variables = {{"HOME", "/home/jan"}};
    const AppFolders folders("tarimetr", environment);
    // With no executable path given, FilesFolder falls back to the data folder.
    EXPECT_TRUE(folders.ProgramFolder().empty());
    EXPECT_EQ(folders.FilesFolder(), fs::path("/home/jan/.local/share/tarimetr"));
}

// A folder the programs were unpacked into (or built in) carries the marker; an installed bin/
// does not, however writable it is (root's /usr/bin, a user's ~/.local/bin).
TEST(AppFolders, FilesBesideTheProgramOnlyInAWritableMarkedFolder)
{
    testsupport::TempDir temp("platform-test");
    const fs::path data = "/home/jan/.local/share/tarimetr";
    const fs::path portable = temp.path() / "portable";
    const fs::path installed = temp.path() / "installed";
    const fs::path readOnly = temp.path() / "read-only";
    for (const fs::path& dir : {portable, installed, readOnly})
        fs::create_directory(dir);
    // An empty file is enough: only the marker's type is checked, not its content.
    testsupport::WriteFile(portable / AppFolders::kPortableMarker, "");
    testsupport::WriteFile(readOnly / AppFolders::kPortableMarker, "");
    // Without write permission, access(W_OK) fails for any user but root.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    // A folder of that name is no marker.
    fs::create_directory(installed / AppFolders::kPortableMarker);
    // Lets the child that gives up root still reach the folders inside.
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);

    FakeEnvironment environment;
    environment.variables = {{"HOME", "/home/jan"}};
    environment.executable = portable / "tarimetr";
    EXPECT_EQ(AppFolders("tarimetr", environment).FilesFolder(), portable);
    environment.executable = installed / "tarimetr";
    EXPECT_EQ(AppFolders("tarimetr", environment).FilesFolder(), fs::path("/home/jan/.local/share/tarimetr"));

    // A missing folder has no marker, so the data folder is chosen.
    EXPECT_EQ(AppFolders::PortableOrDataFolder(temp.path() / "missing", data), data);
    EXPECT_EQ(AppFolders::PortableOrDataFolder({}, data), data);

    if (::geteuid() != 0) {
        EXPECT_EQ(AppFolders::PortableOrDataFolder(readOnly, data), data);
        return;
    }
    // Root may write anywhere: ask as an ordinary user, in a child that gives up root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, while the process may still do so; portable is expected to
        // fall back too, since the child cannot write that root-made folder.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                        AppFolders::PortableOrDataFolder(readOnly, data) == data &&
                        AppFolders::PortableOrDataFolder(portable, data) == data;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a read-only program folder was taken";
}

struct SessionCase
{
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    // The answer ShouldSelectX11 is expected to give for these variables.
    bool selectX11;
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectX11 : public testing::TestWithParam<SessionCase>
{};

TEST_P(SelectX11, OnlyUnderWaylandWithXWaylandAndNoChoiceMade)
{
    FakeEnvironment environment;
    environment.variables = GetParam().variables;
    EXPECT_EQ(ShouldSelectX11(environment), GetParam().selectX11);
}

// Wayland shows through WAYLAND_DISPLAY or XDG_SESSION_TYPE, DISPLAY must also be set, and only a
// non-empty QT_QPA_PLATFORM counts as a choice already made.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectX11,
    testing::Values(SessionCase{"X11Session", {{"DISPLAY", ":0"}}, false},
                    SessionCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true},
                    SessionCase{"WaylandBySessionType", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, true},
                    SessionCase{"WaylandWithoutXWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
                    SessionCase{"PlatformChosen",
                                {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
                                false},
                    SessionCase{"EmptyPlatformIsNoChoice",
                                {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
                                true}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(DisplayName, IsSafeInAFileName)
{
    FakeEnvironment environment;
    // With no display variable set the name is "none".
    EXPECT_EQ(DisplayName(environment), "none");
    environment.variables["WAYLAND_DISPLAY"] = "wayland-1";
    EXPECT_EQ(DisplayName(environment), "wayland-1");
}

// Two spellings of one X server must give one lock; two servers must never share one.
struct DisplayCase
{
    const char* display;
    const char* name;
};

class DisplayNameOfX11 : public testing::TestWithParam<DisplayCase>
{};

TEST_P(DisplayNameOfX11, OneNamePerServer)
{
    FakeEnvironment environment;
    // The host is written in other cases than "workbench" and "WORKBENCH" below, which still map
    // to "_10": the host comparison ignores case.
    environment.host = "Workbench";
    environment.variables["DISPLAY"] = GetParam().display;
    // WAYLAND_DISPLAY is set too, yet each expected name comes from DISPLAY.
    environment.variables["WAYLAND_DISPLAY"] = "wayland-0";
    EXPECT_EQ(DisplayName(environment), GetParam().name) << GetParam().display;
}

// Screen numbers and leading zeros are dropped (":0.1" and ":00" both give "_0"), this machine's
// names reduce to "_" and the number, other hosts are lowercased, and anything else keeps its text
// with each ':' and '/' turned into '_'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayNameOfX11,
    testing::Values(DisplayCase{":0", "_0"}, DisplayCase{":0.0", "_0"}, DisplayCase{":0.1", "_0"},
                    DisplayCase{"unix:0", "_0"}, DisplayCase{"unix:0.0", "_0"}, DisplayCase{"unix/workbench:0", "_0"},
                    DisplayCase{":00", "_0"}, DisplayCase{":10", "_10"},
                    // TCP to this machine reaches the same server as its local socket.
                    DisplayCase{"localhost:0", "_0"}, DisplayCase{"localhost:10.0", "_10"},
                    DisplayCase{"127.0.0.1:10", "_10"}, DisplayCase{"tcp/localhost:10", "_10"},
                    DisplayCase{"::1:10", "_10"}, DisplayCase{"workbench:10.0", "_10"},
                    DisplayCase{"WORKBENCH:10", "_10"}, DisplayCase{"Other.Example:0.0", "other.example_0"},
                    // Not understood: kept as given.
                    DisplayCase{"decnet::0", "decnet__0"}, DisplayCase{"localhost:10.0/../x", "localhost_10.0_.._x"}));

} // namespace
} // namespace platform
