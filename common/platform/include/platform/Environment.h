#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// What the process was started with: its environment variables, the path of its program
/// file and the machine's name. The one place that reads them, so that folder rules can be tested with a fake.
class Environment
{
public:
    virtual ~Environment() = default;

    /// The variable's value; nullopt when it is not set (an empty value is returned as "").
    virtual std::optional<std::string> Variable(std::string_view name) const = 0;

    /// Absolute path of the running program file; empty when the system does not tell.
    virtual std::filesystem::path ExecutablePath() const = 0;

    /// This machine's network name; empty when the system does not tell.
    virtual std::string HostName() const = 0;
};

/// The real environment of this process (getenv, /proc/self/exe on Linux).
class SystemEnvironment final : public Environment
{
public:
    std::optional<std::string> Variable(std::string_view name) const override;
    std::filesystem::path ExecutablePath() const override;
    std::string HostName() const override;
};

/// An environment made up by a test.
class FakeEnvironment final : public Environment
{
public:
    std::map<std::string, std::string, std::less<>> variables;
    std::filesystem::path executable;
    std::string host = "testhost";

    std::optional<std::string> Variable(std::string_view name) const override
    {
        const auto it = variables.find(name);
        if (it == variables.end())
            return std::nullopt;
        return it->second;
    }
    std::filesystem::path ExecutablePath() const override { return executable; }
    std::string HostName() const override { return host; }
};

} // namespace platform
