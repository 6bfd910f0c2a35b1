/*
 * Keeps a single running instance by holding an exclusive flock on a lock file for the object's
 * lifetime. The constructor fixes the path, and Claim opens and locks it without waiting, turning
 * the outcome into an InstanceClaim. The descriptor is kept until the destructor closes it, which
 * releases the lock.
 */
#include <tarimetr/PosixInstanceLock.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarimetr {

namespace {

constexpr const char* kLockName = "TarimetrPreviousInstanceMutex";

std::string DefaultLockPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative XDG_RUNTIME_DIR is ignored. The /tmp fallback puts the user id in the
    // name, so different users never share one lock.
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/" + kLockName + ".lock";
    }
    return std::string("/tmp/") + kLockName + "-" + std::to_string(::getuid()) + ".lock";
}

} // namespace

PosixInstanceLock::PosixInstanceLock(std::string path) : m_path(path.empty() ? DefaultLockPath() : std::move(path)) {}

PosixInstanceLock::~PosixInstanceLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

InstanceClaim PosixInstanceLock::Claim()
{
    if (m_fd >= 0) {
        return InstanceClaim::Claimed;
    }
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return InstanceClaim::Failed;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Only EWOULDBLOCK means another holder; any other flock error is a plain failure.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? InstanceClaim::AlreadyRunning : InstanceClaim::Failed;
    }
    m_fd = fd;
    return InstanceClaim::Claimed;
}

} // namespace tarimetr
