#pragma once

#include <tarimetr/RunningConnection.h>

namespace tarimetr {

/// A state file on a POSIX file system, replaced through `platform::AtomicFile` (a temporary file
/// beside it, flushed to the disk and renamed over the old one), so a crash or a power loss leaves
/// one whole; readable by its owner only.
class PosixStateFile : public StateFile
{
public:
    /// The most that is read: state files are a few lines.
    static constexpr std::size_t kReadLimit = 4096;

    StateFileContent Read(const std::string& path) override;
    bool Replace(const std::string& path, std::string_view bytes) override;
    void Remove(const std::string& path) override;
};

} // namespace tarimetr
