#pragma once

#include <platform/AppFolders.h>
#include <platform/Environment.h>

#include <filesystem>
#include <string>

namespace platform {

/// One running copy of a program per user and display: an exclusive lock on a file in the
/// runtime folder. The system drops the lock when the holder ends however it ends, so a lock
/// file left by a crashed copy does not block. The file itself stays (removing it would race
/// with a copy that has just opened it).
class SingleInstance
{
public:
    enum class Result {
        Acquired,      ///< this object holds the lock
        HeldByAnother, ///< another copy holds it
        Failed,        ///< the lock file cannot be made or locked (see Error())
    };

    /// "<runtime folder>/<program>-<display>.lock" (see AppFolders::RuntimeFolder() and
    /// DisplayName()); empty, so that Acquire() fails, when there is no runtime folder.
    static std::filesystem::path LockFileFor(const AppFolders& folders, const Environment& environment);

    explicit SingleInstance(std::filesystem::path lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Takes the lock without waiting; creates the folder (mode 0700) and the file when missing.
    /// Fails when the folder is not private to this user (another owner, group or other
    /// permissions, a link) or the lock file is a link or not a regular file.
    /// Calling it again while holding the lock answers Acquired.
    Result Acquire();

    /// Gives the lock back (safe to call when not holding it).
    void Release();

    bool Holds() const { return m_fd >= 0; }
    const std::filesystem::path& LockFile() const { return m_lockFile; }

    /// One line on why the last Acquire() failed; empty otherwise.
    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_lockFile;
    int m_fd = -1;
    std::string m_error;
};

} // namespace platform
