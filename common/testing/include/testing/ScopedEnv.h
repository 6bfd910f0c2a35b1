#pragma once

#include <optional>
#include <string>

namespace testsupport {

/// Sets an environment variable (or unsets it, for nullopt) and puts back what was there when it
/// goes: a private XDG_CONFIG_HOME, a TZ for one test.
class ScopedEnv
{
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace testsupport
