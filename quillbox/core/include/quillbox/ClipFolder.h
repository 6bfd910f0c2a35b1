#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbox {

/// The folder that holds the clip files and the options file, addressed by file name.
class ClipFolder
{
public:
    virtual ~ClipFolder() = default;

    virtual bool Exists(std::string_view name) = 0;
    /// The file's bytes; nothing when it is missing or cannot be read.
    virtual std::optional<std::string> Read(std::string_view name) = 0;
    /// Replaces the file with the bytes as one step: either the whole new file is there
    /// afterwards or the old one still is. False when the write failed.
    virtual bool Write(std::string_view name, std::string_view bytes) = 0;
    /// Writes several files, each as Write does (a folder may share the waits for the disk among
    /// them); whether each was written, in order.
    virtual std::vector<bool> WriteMany(std::span<const std::pair<std::string, std::string_view>> files)
    {
        std::vector<bool> written;
        for (const auto& [name, bytes] : files)
            written.push_back(Write(name, bytes));
        return written;
    }
    /// Deletes the file; false when it could not (a missing file is no failure).
    virtual bool Remove(std::string_view name) = 0;
};

} // namespace quillbox
