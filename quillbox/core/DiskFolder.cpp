#include <quillbox/DiskFolder.h>

#include <platform/AtomicFile.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillbox {

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

DiskFolder::DiskFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

bool DiskFolder::Exists(std::string_view name)
{
    struct stat st
    {};
    return ::lstat((m_folder / name).c_str(), &st) == 0;
}

std::optional<std::string> DiskFolder::Read(std::string_view name)
{
    // Non-blocking open and a regular-file check: a pipe or device under a clip's name must not hang us.
    Fd fd(::open((m_folder / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st
    {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

bool DiskFolder::Write(std::string_view name, std::string_view bytes)
{
    return platform::WriteFileAtomically(m_folder / name, bytes, platform::FileAccess::Private) == 0;
}

std::vector<bool> DiskFolder::WriteMany(std::span<const std::pair<std::string, std::string_view>> files)
{
    std::vector<std::pair<std::filesystem::path, std::string_view>> targets;
    for (const auto& [name, bytes] : files)
        targets.emplace_back(m_folder / name, bytes);
    std::vector<bool> written;
    for (const int error : platform::WriteFilesAtomically(targets, platform::FileAccess::Private))
        written.push_back(error == 0);
    return written;
}

bool DiskFolder::Remove(std::string_view name)
{
    return ::unlink((m_folder / name).c_str()) == 0 || errno == ENOENT;
}

} // namespace quillbox
