/*
 * Saves the variable's old value in the constructor, sets the new one through Put, and restores
 * the old value or its absence in the destructor.
 */
#include <testing/ScopedEnv.h>

#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {

void Put(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
    if (name == "TZ")
        tzset(); // local-time functions read TZ once otherwise
}

} // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name))
{
    // A variable that was not set leaves m_previous empty, so the destructor unsets it again.
    if (const char* old = std::getenv(m_name.c_str()))
        m_previous = old;
    Put(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    Put(m_name, m_previous);
}

} // namespace testsupport
