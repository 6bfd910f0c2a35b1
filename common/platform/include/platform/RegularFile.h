#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace platform {

/// A file opened by name for reading, but only when it is a regular file. A folder, FIFO, socket or
/// device under the name is refused before it is opened for real, and the open itself does not wait,
/// so a FIFO planted in its place cannot hang the program and no device is woken.
class RegularFile
{
public:
    enum class Status {
        Opened,
        Missing,    ///< nothing under the name (or a path through a non-folder)
        NotRegular, ///< a folder, FIFO, socket or device
        Failed,     ///< it cannot be opened or read (see Error())
    };

    RegularFile();
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    Status Open(const std::filesystem::path& path);

    /// The errno of the last failure (ENOENT, EISDIR or EINVAL for the other statuses).
    int Error() const { return m_error; }
    /// The file's size when it was opened.
    std::uint64_t Size() const { return m_size; }
    /// The open descriptor, -1 when none.
    int Descriptor() const { return m_fd; }
    /// A buffered binary stream over the opened file.
    std::istream& Stream() { return m_stream; }

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    std::istream m_stream;
    int m_fd = -1;
    int m_error = 0;
    std::uint64_t m_size = 0;
};

/// The whole content of a regular file of at most `maxBytes` bytes; std::nullopt (with the errno in
/// `error` when given: EFBIG for a larger file) otherwise.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                           int* error = nullptr);

} // namespace platform
