#pragma once

#include <optional>
#include <string>
#include <string_view>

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
    /// Deletes the file; false when it could not (a missing file is no failure).
    virtual bool Remove(std::string_view name) = 0;
};

} // namespace quillbox
