#include <quillbox/DiskFolder.h>

#include <platform/AtomicFile.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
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

private:
    int m_fd;
};

FileRead Unreadable(std::string why)
{
    FileRead found;
    found.status = FileRead::Status::Unreadable;
    found.why = std::move(why);
    return found;
}

} // namespace

DiskFolder::DiskFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

bool DiskFolder::MakeFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), ignored);
    // Made private at birth; an existing folder is the user's choice and keeps its mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(folder, ignored);
}

bool DiskFolder::Exists(std::string_view name)
{
    struct stat st
    {};
    return ::lstat((m_folder / name).c_str(), &st) == 0;
}

FileRead DiskFolder::Open(std::string_view name, std::uint64_t maxBytes, bool readBytes)
{
    const std::filesystem::path path = m_folder / name;
    struct stat st
    {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? FileRead{} : Unreadable(std::strerror(errno));
    int noFollow = O_NOFOLLOW;
    if (S_ISLNK(st.st_mode)) {
        // Someone else's link could lead us to read what they choose; the user's own (or root's)
        // is where the user keeps the file.
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return Unreadable("a symbolic link owned by another user");
        if (::stat(path.c_str(), &st) != 0)
            return Unreadable(std::string("a symbolic link that leads nowhere (") + std::strerror(errno) + ")");
        noFollow = 0;
    }
    // Refused before it is opened: a pipe or device under a clip's name must not hang us or be woken.
    if (!S_ISREG(st.st_mode))
        return Unreadable("not a regular file");
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | noFollow));
    if (fd.get() < 0)
        return Unreadable(std::strerror(errno));
    if (::fstat(fd.get(), &st) != 0)
        return Unreadable(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Unreadable("not a regular file");
    FileRead found;
    found.size = static_cast<std::uint64_t>(st.st_size);
    if (found.size > maxBytes) {
        found.status = FileRead::Status::TooLarge;
        return found;
    }
    found.status = FileRead::Status::Read;
    if (!readBytes)
        return found;
    found.bytes.reserve(static_cast<std::size_t>(found.size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Unreadable(std::strerror(errno));
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same bound.
        if (found.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            FileRead large;
            large.status = FileRead::Status::TooLarge;
            large.size = found.bytes.size() + static_cast<std::size_t>(got);
            return large;
        }
        found.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    found.size = found.bytes.size();
    return found;
}

FileRead DiskFolder::ReadFile(std::string_view name, std::uint64_t maxBytes)
{
    return Open(name, maxBytes, true);
}

FileRead DiskFolder::Probe(std::string_view name, std::uint64_t maxBytes)
{
    return Open(name, maxBytes, false);
}

std::optional<std::string> DiskFolder::Read(std::string_view name)
{
    FileRead found = Open(name, std::numeric_limits<std::uint64_t>::max(), true);
    if (found.status != FileRead::Status::Read)
        return std::nullopt;
    return std::move(found.bytes);
}

bool DiskFolder::Write(std::string_view name, std::string_view bytes)
{
    return platform::WriteFileAtomically(m_folder / name, bytes, platform::FileAccess::Private) == 0;
}

std::vector<int> DiskFolder::WriteMany(std::span<const std::pair<std::string, std::string_view>> files)
{
    std::vector<int> errors(files.size(), ECANCELED);
    std::vector<std::unique_ptr<platform::AtomicFile>> staged;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto file = std::make_unique<platform::AtomicFile>(m_folder / files[i].first, platform::FileAccess::Private);
        if (!(file->Open() && file->Write(files[i].second) && file->Stage())) {
            // Nothing after a file that cannot be written: a gap would hide the clips after it.
            errors[i] = file->Error() != 0 ? file->Error() : EIO;
            break;
        }
        staged.push_back(std::move(file));
    }
    std::size_t committed = 0;
    // Each folder a file was renamed in: a clip linked to a file elsewhere is replaced there.
    std::map<std::filesystem::path, std::vector<std::size_t>> folders;
    for (; committed < staged.size(); ++committed) {
        if (!staged[committed]->CommitStaged()) {
            errors[committed] = staged[committed]->Error() != 0 ? staged[committed]->Error() : EIO;
            break;
        }
        errors[committed] = 0;
        std::error_code ignored;
        const std::filesystem::path real = std::filesystem::weakly_canonical(staged[committed]->Target(), ignored);
        folders[real.has_parent_path() ? real.parent_path() : m_folder].push_back(committed);
    }
    // The files after a failed rename are dropped unrenamed with their AtomicFile.
    staged.clear();
    for (const auto& [folder, written] : folders) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = dir < 0 ? errno : ::fsync(dir) != 0 ? errno : 0;
        if (dir >= 0)
            ::close(dir);
        // In place but perhaps not lasting: said as a failure, so that they are written again.
        if (error != 0) {
            for (const std::size_t i : written)
                errors[i] = error;
        }
    }
    return errors;
}

bool DiskFolder::Remove(std::string_view name)
{
    return ::unlink((m_folder / name).c_str()) == 0 || errno == ENOENT;
}

} // namespace quillbox
