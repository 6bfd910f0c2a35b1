#pragma once

#include <platform/Environment.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// The folders of one program for one user, worked out once from the environment. Every folder
/// is empty when it cannot be known (no HOME, no program path); none is created here.
class AppFolders
{
public:
    AppFolders(std::string program, const Environment& environment);

    const std::string& Program() const { return m_program; }

    /// Settings: $XDG_CONFIG_HOME/<program>, else ~/.config/<program>.
    const std::filesystem::path& ConfigFolder() const { return m_config; }

    /// Data the program keeps: $XDG_DATA_HOME/<program>, else ~/.local/share/<program>.
    const std::filesystem::path& DataFolder() const { return m_data; }

    /// Where per-user run-time files (locks) may go, in order: $XDG_RUNTIME_DIR, /tmp/runtime-<uid>
    /// and $XDG_CACHE_HOME/runtime-<host> (else ~/.cache/runtime-<host>); the one used is the first
    /// that ChooseRuntimeFolder() accepts.
    const std::vector<std::filesystem::path>& RuntimeCandidates() const { return m_runtimeCandidates; }

    /// The folder of the running program file.
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }

    /// Where files the program keeps "beside itself" go: see PortableOrDataFolder().
    std::filesystem::path FilesFolder() const { return PortableOrDataFolder(m_programFolder, m_data); }

    /// The first candidate that is a real folder (not a link) owned by this user without group or
    /// other permissions, or that is missing and can be made one (it is made here, mode 0700, with
    /// missing parents). Empty when none can be used; `why` then says, for each candidate, why not.
    static std::filesystem::path ChooseRuntimeFolder(const std::vector<std::filesystem::path>& candidates,
                                                     std::string* why = nullptr);

    /// Beside the program when its folder is a portable one (it holds kPortableMarker: a build
    /// folder, or a folder the user unpacked the programs into) and is writable by this user;
    /// otherwise the user data folder. An installed program (package, `make install`) has no
    /// marker, so its files never land in bin/, even when that folder is writable.
    static std::filesystem::path PortableOrDataFolder(const std::filesystem::path& programFolder,
                                                      const std::filesystem::path& dataFolder);

    /// The file whose presence beside the program makes its folder a portable one.
    static constexpr const char* kPortableMarker = "portable";

private:
    std::string m_program;
    std::filesystem::path m_config;
    std::filesystem::path m_data;
    std::vector<std::filesystem::path> m_runtimeCandidates;
    std::filesystem::path m_programFolder;
};

} // namespace platform
