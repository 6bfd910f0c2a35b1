/*
 * Works out where the log, the alert sound and the running-connection file live under the
 * application's folders. The data folder is created on demand, and a failure to create it is
 * ignored. With no data folder, the sound path and the running-connection path stay empty.
 */
#include <tarimetr/DefaultFiles.h>

#include <filesystem>
#include <system_error>

namespace tarimetr {

DefaultPaths DefaultFilePaths(const platform::AppFolders& folders, AlertToneWriter& tone)
{
    DefaultPaths paths;
    paths.logPath = (folders.FilesFolder() / "protokol.txt").string();
    const std::filesystem::path& data = folders.DataFolder();
    if (!data.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        paths.soundPath = (data / "upozorneni.wav").string();
        // If exists fails it returns false through ec, so the tone is written in that case too.
        if (!std::filesystem::exists(paths.soundPath, ec)) {
            tone.WriteAlertTone(paths.soundPath);
        }
    }
    return paths;
}

std::string RunningConnectionPath(const platform::AppFolders& folders)
{
    const std::filesystem::path& data = folders.DataFolder();
    if (data.empty()) {
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    return (data / "bezici-spojeni.txt").string();
}

} // namespace tarimetr
