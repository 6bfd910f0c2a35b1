#include <platform/AppFolders.h>

#include "PrivateFolder.h"

#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// The base directory variables count only when they hold an absolute path, as the XDG rules say;
// a relative one would depend on the folder the program was started in.
std::filesystem::path AbsoluteVariable(const Environment& environment, std::string_view name)
{
    const auto value = environment.Variable(name);
    if (!value || value->empty() || value->front() != '/')
        return {};
    return *value;
}

std::filesystem::path XdgFolder(const Environment& environment, std::string_view variable, const char* homeRelative,
                                const std::string& program)
{
    if (auto base = AbsoluteVariable(environment, variable); !base.empty())
        return base / program;
    if (auto home = AbsoluteVariable(environment, "HOME"); !home.empty())
        return home / homeRelative / program;
    return {};
}

} // namespace

AppFolders::AppFolders(std::string program, const Environment& environment) : m_program(std::move(program))
{
    m_config = XdgFolder(environment, "XDG_CONFIG_HOME", ".config", m_program);
    m_data = XdgFolder(environment, "XDG_DATA_HOME", ".local/share", m_program);
    // Another user's folder (or a link) under the shared /tmp name would let them plant or hold our
    // locks: the private fallback in the user's own cache folder takes over then. The host is in its
    // name because a home folder may be shared between machines.
    std::string host = environment.HostName();
    if (host.empty() || host.find('/') != std::string::npos)
        host = "localhost";
    const auto ownFallback = XdgFolder(environment, "XDG_CACHE_HOME", ".cache", "runtime-" + host);
    for (auto folder : {AbsoluteVariable(environment, "XDG_RUNTIME_DIR"),
                        std::filesystem::path("/tmp") / ("runtime-" + std::to_string(::getuid())), ownFallback}) {
        if (!folder.empty())
            m_runtimeCandidates.push_back(std::move(folder));
    }
    const auto executable = environment.ExecutablePath();
    if (!executable.empty())
        m_programFolder = executable.parent_path();
}

std::filesystem::path AppFolders::ChooseRuntimeFolder(const std::vector<std::filesystem::path>& candidates,
                                                      std::string* why)
{
    // A named folder that cannot be made (no login session made /run/user/<uid>: su, cron, a
    // container) must not stop the program: the next one is tried.
    std::string reasons;
    for (const auto& folder : candidates) {
        if (folder.empty())
            continue;
        std::string reason;
        if (detail::MakePrivateFolder(folder, reason))
            return folder;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    if (why)
        *why = reasons.empty() ? "no folder for run-time files is known" : reasons;
    return {};
}

std::filesystem::path AppFolders::PortableOrDataFolder(const std::filesystem::path& programFolder,
                                                       const std::filesystem::path& dataFolder)
{
    if (programFolder.empty())
        return dataFolder;
    std::error_code ec;
    if (std::filesystem::is_regular_file(programFolder / kPortableMarker, ec) &&
        ::access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    return dataFolder;
}

} // namespace platform
