#pragma once

#include <platform/SingleInstance.h>

#include <filesystem>
#include <utility>

namespace tarimetr {

/// The mark that one copy of the program runs; once claimed it is held until the object goes away.
class InstanceLock
{
public:
    using Claim = platform::SingleInstance::Result;

    virtual ~InstanceLock() = default;
    virtual Claim Acquire() = 0;
};

/// The mark as the system keeps it: the shared one-copy lock file of this user and display.
class SingleInstanceLock final : public InstanceLock
{
public:
    /// The lock file of the program's folders and the display it runs on.
    SingleInstanceLock(const platform::AppFolders& folders, const platform::Environment& environment)
        : m_instance(folders, environment)
    {}
    explicit SingleInstanceLock(std::filesystem::path lockFile) : m_instance(std::move(lockFile)) {}

    Claim Acquire() override { return m_instance.Acquire(); }
    const platform::SingleInstance& Instance() const { return m_instance; }

private:
    platform::SingleInstance m_instance;
};

} // namespace tarimetr
