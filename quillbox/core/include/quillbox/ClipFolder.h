#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbox {

/// What reading a file by name found.
struct FileRead
{
    enum class Status {
        Read,       ///< `bytes` holds the whole file
        Missing,    ///< nothing under the name
        TooLarge,   ///< a regular file larger than asked for (`size`), not read
        Unreadable, ///< something is there but cannot be read as a file (`why`)
    };
    Status status = Status::Missing;
    std::string bytes;
    std::uint64_t size = 0;
    std::string why;
};

/// The folder that holds the clip files and the options file, addressed by file name.
class ClipFolder
{
public:
    virtual ~ClipFolder() = default;

    /// The folder as the user knows it, for messages.
    virtual std::string Where() const { return {}; }

    virtual bool Exists(std::string_view name) = 0;
    /// The file's bytes; nothing when it is missing or cannot be read.
    virtual std::optional<std::string> Read(std::string_view name) = 0;
    /// The file's bytes when it holds at most `maxBytes`, else why not.
    virtual FileRead ReadFile(std::string_view name, std::uint64_t maxBytes)
    {
        FileRead found;
        std::optional<std::string> bytes = Read(name);
        if (!bytes) {
            found.status = Exists(name) ? FileRead::Status::Unreadable : FileRead::Status::Missing;
            return found;
        }
        found.size = bytes->size();
        if (found.size > maxBytes) {
            found.status = FileRead::Status::TooLarge;
            return found;
        }
        found.status = FileRead::Status::Read;
        found.bytes = std::move(*bytes);
        return found;
    }
    /// As ReadFile, without the bytes (a folder may then spare itself reading them).
    virtual FileRead Probe(std::string_view name, std::uint64_t maxBytes)
    {
        FileRead found = ReadFile(name, maxBytes);
        found.bytes.clear();
        return found;
    }
    /// Replaces the file with the bytes as one step: either the whole new file is there
    /// afterwards or the old one still is. False when the write failed.
    virtual bool Write(std::string_view name, std::string_view bytes) = 0;
    /// Writes several files in order, each as Write does (a folder may share the waits for the disk
    /// among them). A file that fails ends the run: the files after it are not written, so that a
    /// slot's files never get a gap. The errno of each file, 0 where it was written and ECANCELED
    /// where it was not tried.
    virtual std::vector<int> WriteMany(std::span<const std::pair<std::string, std::string_view>> files)
    {
        std::vector<int> errors;
        bool failed = false;
        for (const auto& [name, bytes] : files) {
            errors.push_back(failed ? ECANCELED : Write(name, bytes) ? 0 : EIO);
            failed = failed || errors.back() != 0;
        }
        return errors;
    }
    /// Deletes the file; false when it could not (a missing file is no failure).
    virtual bool Remove(std::string_view name) = 0;
};

} // namespace quillbox
