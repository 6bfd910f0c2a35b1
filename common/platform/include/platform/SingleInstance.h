#pragma once

#include <platform/AppFolders.h>
#include <platform/Environment.h>

#include <filesystem>
#include <string>
#include <vector>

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

    /// "<program>-<display>.lock" (see DisplayName()).
    static std::string LockFileName(const AppFolders& folders, const Environment& environment);

    /// The program's lock in the first usable runtime folder (AppFolders::RuntimeCandidates()).
    SingleInstance(const AppFolders& folders, const Environment& environment);
    /// `fileName` in the first of `folders` that AppFolders::ChooseRuntimeFolder() accepts.
    SingleInstance(std::vector<std::filesystem::path> folders, std::string fileName);
    /// Exactly this file.
    explicit SingleInstance(std::filesystem::path lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Takes the lock without waiting; creates the folder (mode 0700) and the file when missing.
    /// Fails when no folder is private to this user or can be made so (another owner, group or
    /// other permissions, a link, no right to create it), or the lock file is a link or not a
    /// regular file.
    /// Calling it again while holding the lock answers Acquired.
    Result Acquire();

    /// Gives the lock back (safe to call when not holding it).
    void Release();

    bool Holds() const { return m_fd >= 0; }
    /// The lock file; with several folders to choose from, known once Acquire() found one.
    const std::filesystem::path& LockFile() const { return m_lockFile; }

    /// One line on why the last Acquire() failed; empty otherwise.
    const std::string& Error() const { return m_error; }

private:
    std::vector<std::filesystem::path> m_folders;
    std::string m_fileName;
    std::filesystem::path m_lockFile;
    int m_fd = -1;
    std::string m_error;
};

} // namespace platform
