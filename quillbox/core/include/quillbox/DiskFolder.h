#pragma once

#include <quillbox/ClipFolder.h>

#include <filesystem>

namespace quillbox {

/// ClipFolder on a real folder. Files are written to a temporary file beside the target, flushed and
/// renamed over it, and are readable by their owner only: clips may hold anything that was copied.
/// Only regular files are read; a symbolic link is followed when it is the user's own (or root's)
/// and ends at a regular file, so that a clip or the options may live elsewhere (a dotfiles folder).
class DiskFolder : public ClipFolder
{
public:
    explicit DiskFolder(std::filesystem::path folder);

    /// Makes the folder (and its parents) when it is missing, readable by its owner only; a folder
    /// that is there already keeps its mode. False when it is not there afterwards.
    static bool MakeFolder(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return m_folder; }

    std::string Where() const override { return m_folder.string(); }
    bool Exists(std::string_view name) override;
    std::optional<std::string> Read(std::string_view name) override;
    FileRead ReadFile(std::string_view name, std::uint64_t maxBytes) override;
    FileRead Probe(std::string_view name, std::uint64_t maxBytes) override;
    bool Write(std::string_view name, std::string_view bytes) override;
    /// One wait for the disk for all files instead of two per file: all are written out first, then
    /// renamed into place in order until one fails, and the folder is flushed once.
    std::vector<int> WriteMany(std::span<const std::pair<std::string, std::string_view>> files) override;
    bool Remove(std::string_view name) override;

private:
    FileRead Open(std::string_view name, std::uint64_t maxBytes, bool readBytes);

    std::filesystem::path m_folder;
};

} // namespace quillbox
