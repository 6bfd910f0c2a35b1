/*
 * Reads, replaces and removes small state files. Read opens without blocking and accepts only
 * regular files. It reads at most kReadLimit bytes and reports either the bytes or Failed with a
 * Czech message built by ReadError. Replace hands the writing to platform::WriteFileAtomically
 * with owner-only access, and Remove unlinks the file without reporting anything.
 */
#include <tarimetr/PosixStateFile.h>

#include <platform/AtomicFile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarimetr {

namespace {

// Permission and disk errors get fixed texts; any other errno gets its number and strerror.
std::string ReadError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "chybí oprávnění ke čtení";
    case EIO:
        return "chyba při čtení z disku";
    default:
        return std::string("chyba ") + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

} // namespace

StateFileContent PosixStateFile::Read(const std::string& path)
{
    StateFileContent content;
    // Not following a FIFO or a device: it could block or never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file, or a path through something that is no directory, is no error: the
        // content is returned as it was default-constructed.
        if (errno != ENOENT && errno != ENOTDIR) {
            content.status = StateFileContent::Status::Failed;
            content.error = ReadError(errno);
        }
        return content;
    }
    struct stat st
    {};
    // Set up front so that every branch below, except a complete read, reports failure.
    content.status = StateFileContent::Status::Failed;
    if (::fstat(fd, &st) != 0) {
        content.error = ReadError(errno);
    } else if (!S_ISREG(st.st_mode)) {
        content.error = "není to obyčejný soubor";
    } else {
        std::string bytes(kReadLimit, '\0');
        std::size_t got = 0;
        int error = 0;
        // Stops at end of file, at an error, or once the buffer is full. A 5000-byte file
        // therefore yields its first 4096 bytes.
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = errno;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
            if (got == bytes.size()) {
                break;
            }
        }
        if (error != 0) {
            content.error = ReadError(error);
        } else {
            bytes.resize(got);
            content.bytes = std::move(bytes);
            content.status = StateFileContent::Status::Read;
        }
    }
    ::close(fd);
    return content;
}

bool PosixStateFile::Replace(const std::string& path, std::string_view bytes)
{
    // Success is a zero return from the atomic write.
    return platform::WriteFileAtomically(path, bytes, platform::FileAccess::Private) == 0;
}

void PosixStateFile::Remove(const std::string& path)
{
    ::unlink(path.c_str());
}

} // namespace tarimetr
