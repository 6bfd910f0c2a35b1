#pragma once

#include <tarimetr/InstanceLock.h>

#include <string>

namespace tarimetr {

/// An advisory lock (flock) on a file; the kernel drops it when the process ends, however it ends.
class PosixInstanceLock : public InstanceLock
{
public:
    /// `path` empty: "TarimetrPreviousInstanceMutex.lock" in $XDG_RUNTIME_DIR, else in /tmp with the
    /// user id in its name.
    explicit PosixInstanceLock(std::string path = {});
    ~PosixInstanceLock() override;
    PosixInstanceLock(const PosixInstanceLock&) = delete;
    PosixInstanceLock& operator=(const PosixInstanceLock&) = delete;

    InstanceClaim Claim() override;

private:
    std::string m_path;
    int m_fd = -1;
};

} // namespace tarimetr
