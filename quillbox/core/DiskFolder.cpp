#include <quillbox/DiskFolder.h>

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

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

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
    const std::filesystem::path target = m_folder / name;
    std::string temp = (m_folder / ("." + std::string(name) + ".XXXXXX")).string();
    // mkstemp creates the file with mode 0600.
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return false;
    const bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0 &&
                    ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

std::vector<bool> DiskFolder::WriteMany(std::span<const std::pair<std::string, std::string_view>> files)
{
    std::vector<bool> written(files.size(), false);
    std::vector<std::string> temps(files.size());
    std::vector<int> fds(files.size(), -1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        temps[i] = (m_folder / ("." + files[i].first + ".XXXXXX")).string();
        fds[i] = ::mkstemp(temps[i].data());
        if (fds[i] >= 0)
            written[i] = WriteAll(fds[i], files[i].second);
#ifdef __linux__
        // Starts the data on its way to the disk; the waits below then overlap.
        if (written[i])
            ::sync_file_range(fds[i], 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (fds[i] < 0)
            continue;
#ifdef __linux__
        // The data goes to the disk now, without a flush of the disk's cache each: the one flush of
        // the folder below commits every file's data and every rename in one go.
        written[i] = written[i] && ::sync_file_range(fds[i], 0, 0,
                                                     SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                         SYNC_FILE_RANGE_WAIT_AFTER) == 0;
#else
        written[i] = written[i] && ::fsync(fds[i]) == 0;
#endif
        written[i] = ::close(fds[i]) == 0 && written[i];
        const std::filesystem::path target = m_folder / files[i].first;
        written[i] = written[i] && ::rename(temps[i].c_str(), target.c_str()) == 0;
        if (!written[i])
            ::unlink(temps[i].c_str());
    }
    // The renames, and on a journalled file system the files' data, last once the folder is flushed.
    Fd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0)
        written.assign(files.size(), false);
    return written;
}

bool DiskFolder::Remove(std::string_view name)
{
    return ::unlink((m_folder / name).c_str()) == 0 || errno == ENOENT;
}

} // namespace quillbox
