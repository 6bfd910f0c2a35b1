/*
 * Lets only one copy of a program run per display by holding an exclusive flock on a lock file
 * inside a private run-time folder. The lock path is either given, or worked out on the first
 * Acquire from AppFolders' candidate folders and a name made of the program and the display.
 * Acquire may be called again after HeldByAnother; Release, or the destructor, drops the lock.
 */
#include <platform/DisplaySession.h>
#include <platform/SingleInstance.h>

#include "PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

std::string SingleInstance::LockFileName(const AppFolders& folders, const Environment& environment)
{
    // For program "quillbox" and display name "_0" this gives "quillbox-_0.lock".
    return folders.Program() + "-" + DisplayName(environment) + ".lock";
}

SingleInstance::SingleInstance(const AppFolders& folders, const Environment& environment)
    : SingleInstance(folders.RuntimeCandidates(), LockFileName(folders, environment))
{}

SingleInstance::SingleInstance(std::vector<std::filesystem::path> folders, std::string fileName)
    : m_folders(std::move(folders)), m_fileName(std::move(fileName))
{}

// A fixed lock file skips the folder choice, but its parent must still be private.
SingleInstance::SingleInstance(std::filesystem::path lockFile) : m_lockFile(std::move(lockFile)) {}

SingleInstance::~SingleInstance()
{
    Release();
}

SingleInstance::Result SingleInstance::Acquire()
{
    // Calling again while the lock is held changes nothing.
    if (m_fd >= 0)
        return Result::Acquired;
    m_error.clear();
    if (m_lockFile.empty() && !m_fileName.empty()) {
        std::string why;
        const std::filesystem::path folder = AppFolders::ChooseRuntimeFolder(m_folders, &why);
        if (folder.empty()) {
            m_error = "no private folder for run-time files: " + why;
            return Result::Failed;
        }
        // Kept, so later calls reuse this folder without choosing again.
        m_lockFile = folder / m_fileName;
    }
    if (m_lockFile.empty()) {
        m_error = "no private folder for run-time files";
        return Result::Failed;
    }
    // In a folder nobody else may enter, and never through a link: otherwise another user could
    // hold our lock or have us create a file where they chose.
    if (!detail::MakePrivateFolder(m_lockFile.parent_path(), m_error))
        return Result::Failed;
    // A lock of our own open file description: flock() locks conflict between descriptions
    // even within one process, and die with the process.
    const int fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = "cannot open " + m_lockFile.string() + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st
    {};
    // O_NONBLOCK keeps a FIFO under the name from hanging the open; anything that is not a regular
    // file is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = "cannot use " + m_lockFile.string() + ": not a regular file";
        return Result::Failed;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        // Someone else holds the lock: a normal outcome, so m_error stays empty.
        if (error == EWOULDBLOCK)
            return Result::HeldByAnother;
        m_error = "cannot lock " + m_lockFile.string() + ": " + std::strerror(error);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

// Unlocks and closes but leaves the file in place for the next holder.
void SingleInstance::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
