#include <tarimetr/PosixLogFile.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarimetr {

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Writes `bytes` at the end; when that fails part-way the file is cut back to its old length.
bool AppendWhole(int fd, std::string_view bytes)
{
    struct stat before
    {};
    if (::fstat(fd, &before) != 0) {
        return false;
    }
    if (WriteAll(fd, bytes)) {
        return true;
    }
    // The append has failed whatever the cut-back gives; when that fails too there is nothing left to try.
    [[maybe_unused]] const int cutBack = ::ftruncate(fd, before.st_size);
    return false;
}

/// Opens an existing log for appending, refusing anything but a regular file: a FIFO would block
/// the open (or the write) for as long as nobody reads it, and a device is no log.
int OpenExisting(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A FIFO without a reader gives ENXIO: it is there, so no new log may be made in its place.
        return errno == ENOENT ? -1 : -2;
    }
    struct stat st
    {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

} // namespace

bool PosixLogFile::Append(const std::string& path, std::string_view header, std::string_view bytes)
{
    int fd = OpenExisting(path);
    if (fd == -2) {
        return false;
    }
    if (fd < 0) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            return false;
        }
        if (!WriteAll(fd, header)) {
            // A half header would make the whole log unreadable: take the new file away again.
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
    }
    const bool written = AppendWhole(fd, bytes);
    return ::close(fd) == 0 && written;
}

} // namespace tarimetr
