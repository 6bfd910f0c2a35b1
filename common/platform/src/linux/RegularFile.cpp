/*
 * Opens a path for reading only when it is a regular file, and offers it both as a descriptor and
 * as a std::istream through a small streambuf over read(). Open first drops whatever a previous
 * open left, checks the type by path and again on the opened descriptor, and keeps errno in
 * m_error next to a Status. ReadRegularFile uses Open for those checks but reads the descriptor
 * itself, with a cap on the total size.
 */
#include <platform/RegularFile.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Does not own the descriptor; RegularFile closes it.
class RegularFile::Buffer : public std::streambuf
{
public:
    explicit Buffer(int fd) : m_fd(fd), m_data(64 * 1024) {}

protected:
    // Refills only once the get area is used up; a read error and end of file both give eof, so
    // the stream cannot tell them apart.
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const ssize_t got = ReadSome(m_data.data(), m_data.size());
        if (got <= 0)
            return traits_type::eof();
        setg(m_data.data(), m_data.data(), m_data.data() + got);
        return traits_type::to_int_type(*gptr());
    }

    // With count 100000 and 10 bytes buffered: those 10 are copied, then reads go straight into
    // out for the remaining 99990, looping because read may return less. A short count means end
    // of file or an error.
    std::streamsize xsgetn(char* out, std::streamsize count) override
    {
        std::streamsize done = 0;
        // What is buffered first, then large reads straight into the caller's memory.
        const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), count);
        if (buffered > 0) {
            std::copy_n(gptr(), buffered, out);
            // The int cast cannot overflow: at most the 64 KiB buffer is ever pending.
            gbump(static_cast<int>(buffered));
            done = buffered;
        }
        while (done < count) {
            const ssize_t got = ReadSome(out + done, static_cast<std::size_t>(count - done));
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

private:
    // Retries only on EINTR; any other failure returns -1 with errno set.
    ssize_t ReadSome(char* out, std::size_t size)
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, out, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    int m_fd;
    std::vector<char> m_data;
};

RegularFile::RegularFile() : m_stream(nullptr) {}

RegularFile::~RegularFile()
{
    // Detached first so the stream never points at a buffer while it and the descriptor go away.
    m_stream.rdbuf(nullptr);
    if (m_fd >= 0)
        ::close(m_fd);
}

RegularFile::Status RegularFile::Open(const std::filesystem::path& path)
{
    // The stream is detached before the old buffer is freed, so a reopen leaves no dangling
    // pointer.
    m_stream.rdbuf(nullptr);
    m_buffer.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_error = 0;
    m_size = 0;

    const auto refuse = [this](const struct stat& st) {
        // A directory gives EISDIR, any other non-regular type EINVAL.
        m_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return Status::NotRegular;
    };
    struct stat st
    {};
    // Looked at before opening: opening a device may have effects of its own.
    if (::stat(path.c_str(), &st) != 0) {
        m_error = errno;
        // ENOTDIR means a component of the path is a file, so nothing can be under that name:
        // treated as missing.
        return m_error == ENOENT || m_error == ENOTDIR ? Status::Missing : Status::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return refuse(st);
    // Non-blocking, so that a FIFO swapped in since the look above does not hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return m_error == ENOENT ? Status::Missing : Status::Failed;
    }
    // The path may have been replaced since the stat above; this checks the object actually
    // opened.
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        ::close(fd);
        return Status::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(st);
    }
    m_fd = fd;
    // The size at open time only; the file may grow afterwards.
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_buffer = std::make_unique<Buffer>(m_fd);
    m_stream.rdbuf(m_buffer.get());
    // Clears eof or fail flags left from the previous file.
    m_stream.clear();
    return Status::Opened;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, int* error)
{
    const auto fail = [error](int code) -> std::optional<std::string> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    RegularFile file;
    // On any failure *error gets the code and nullopt is returned; on success *error is set to 0.
    if (file.Open(path) != RegularFile::Status::Opened)
        return fail(file.Error());
    // Rejected early from the size when possible, before any byte is read.
    if (file.Size() > maxBytes)
        return fail(EFBIG);
    std::string bytes;
    char block[64 * 1024];
    for (;;) {
        // Reads the descriptor directly; the stream buffer has not been touched, so no bytes are
        // skipped.
        const ssize_t got = ::read(file.Descriptor(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (got == 0)
            break;
        // With maxBytes 100 and 90 bytes at open, a file grown to 120 fails here once the running
        // total would pass 100.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            return fail(EFBIG); // it grew while being read
        bytes.append(block, static_cast<std::size_t>(got));
    }
    if (error)
        *error = 0;
    return bytes;
}

} // namespace platform
