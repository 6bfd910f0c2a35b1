#pragma once

#include <quillbox/ClipFolder.h>

#include <filesystem>

namespace quillbox {

/// ClipFolder on a real folder. Files are written to a temporary file beside the target, flushed and
/// renamed over it, and are readable by their owner only: clips may hold anything that was copied.
class DiskFolder : public ClipFolder
{
public:
    explicit DiskFolder(std::filesystem::path folder);

    const std::filesystem::path& path() const { return m_folder; }

    bool Exists(std::string_view name) override;
    std::optional<std::string> Read(std::string_view name) override;
    bool Write(std::string_view name, std::string_view bytes) override;
    /// One wait for the disk for all files instead of two per file (platform::WriteFilesAtomically).
    std::vector<bool> WriteMany(std::span<const std::pair<std::string, std::string_view>> files) override;
    bool Remove(std::string_view name) override;

private:
    std::filesystem::path m_folder;
};

} // namespace quillbox
