/*
 * Finds the default places for the log file and the alert sound on Linux. SystemDefaultPaths puts
 * the log beside the executable when that directory is writable, otherwise in the user data
 * directory. The sound goes only into the data directory, which is created first, and the
 * AlertToneWriter writes it only when the file is not there yet. Returned directories end in a
 * slash or are empty.
 */
#include <tarimetr/PlatformPaths.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tarimetr {

namespace {

constexpr const char* kLogFileName = "protokol.txt";
constexpr const char* kAlertFileName = "upozorneni.wav";

// An empty string stays empty, so it still means no directory.
std::string WithSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

} // namespace

std::string ProgramDirectory()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return WithSlash(exe.parent_path().string());
}

std::string UserDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
    if (xdg != nullptr && xdg[0] == '/') {
        return WithSlash(std::string(xdg) + "/tarimetr");
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return WithSlash(std::string(home) + "/.local/share/tarimetr");
    }
    return {};
}

std::string DefaultLogPath(const std::string& programDir, const std::string& dataDir)
{
    if (!programDir.empty() && ::access(programDir.c_str(), W_OK) == 0) {
        return WithSlash(programDir) + kLogFileName;
    }
    // With both directories empty this is the bare file name.
    return WithSlash(dataDir) + kLogFileName;
}

DefaultPaths SystemDefaultPaths(AlertToneWriter& tone)
{
    const std::string dataDir = UserDataDirectory();
    DefaultPaths paths;
    paths.logPath = DefaultLogPath(ProgramDirectory(), dataDir);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        paths.soundPath = dataDir + kAlertFileName;
        // A failed check counts as a missing file, so the tone is written.
        if (!std::filesystem::exists(paths.soundPath, ec)) {
            tone.WriteAlertTone(paths.soundPath);
        }
    }
    return paths;
}

} // namespace tarimetr
