/*
 * Reads the real process: variables through getenv, the program's path through the /proc/self/exe
 * link, and the host name; each gives an empty value or nullopt when it fails.
 */
#include <platform/Environment.h>

#include <climits>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace platform {

std::optional<std::string> SystemEnvironment::Variable(std::string_view name) const
{
    // Copied because a string_view need not end in a null byte.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::filesystem::path SystemEnvironment::ExecutablePath() const
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return path;
}

std::string SystemEnvironment::HostName() const
{
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less keeps the zeroed last byte as a terminator even if the name is cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace platform
