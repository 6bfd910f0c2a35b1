#include <tarimetr/PosixStateFile.h>

#include <platform/AtomicFile.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarimetr {

std::optional<std::string> PosixStateFile::Read(const std::string& path)
{
    // Not following a FIFO or a device: it could block or never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st
    {};
    std::optional<std::string> content;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(kReadLimit, '\0');
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
            if (got == bytes.size()) {
                break;
            }
        }
        bytes.resize(got);
        content = std::move(bytes);
    }
    ::close(fd);
    return content;
}

bool PosixStateFile::Replace(const std::string& path, std::string_view bytes)
{
    return platform::WriteFileAtomically(path, bytes, platform::FileAccess::Private) == 0;
}

void PosixStateFile::Remove(const std::string& path)
{
    ::unlink(path.c_str());
}

} // namespace tarimetr
