#include <platform/AtomicFile.h>
#include <platform/TrustedLink.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Pieces are gathered up to this size before a write() call.
constexpr std::size_t kBlockSize = 1 << 20;

// Room for the dot and the random suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxStemBytes = 200;

constexpr std::size_t kSuffixLength = 8;

// A temporary file untouched for this long and locked by nobody was left by a writer that died.
// The age only covers the moment between a writer creating its file and locking it.
constexpr std::time_t kStaleAfterSeconds = 10;

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : ".";
}

std::string TemporaryStem(const std::filesystem::path& target)
{
    std::string stem = target.filename().string();
    if (stem.size() > kMaxStemBytes)
        stem.resize(kMaxStemBytes);
    return stem;
}

bool IsSuffixCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ".<stem>.XXXXXXXX.tmp", exactly as Open() names them.
bool IsTemporaryNameOf(std::string_view name, std::string_view stem)
{
    constexpr std::string_view kExtension = ".tmp";
    if (name.size() != 1 + stem.size() + 1 + kSuffixLength + kExtension.size() || name[0] != '.' ||
        name.substr(1, stem.size()) != stem || name[1 + stem.size()] != '.' || !name.ends_with(kExtension))
        return false;
    const std::string_view suffix = name.substr(2 + stem.size(), kSuffixLength);
    for (const char c : suffix)
        if (!IsSuffixCharacter(c))
            return false;
    return true;
}

// Removes what a killed writer of `target` left: this user's regular temporary files of that name
// that no live writer holds (each holds a lock on its own for as long as it writes).
void RemoveStaleTemporaries(const std::filesystem::path& target)
{
    const std::filesystem::path folder = FolderOf(target);
    const std::string stem = TemporaryStem(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryNameOf(entry->d_name, stem))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                           st.st_mtime <= now - kStaleAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) {
            // Only the file just looked at: not one put under its name since.
            struct stat again
            {};
            if (::fstatat(dirFd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == st.st_dev &&
                again.st_ino == st.st_ino)
                ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, kSuffixLength> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
        // Only uniqueness matters (O_EXCL guards against clashes), so a weak fallback will do.
        static unsigned counter = 0;
        const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL + ++counter;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, FileAccess access) : m_target(std::move(target)), m_access(access)
{}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Fail(int error)
{
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    Discard();
    return false;
}

bool AtomicFile::Open()
{
    if (m_fd >= 0)
        return true;
    if (m_error != 0 || m_committed)
        return false;
    if (m_target.filename().empty())
        return Fail(EISDIR);

    // A link of this user's (a dotfiles set-up) is written through: the file at its end is replaced
    // in its own folder, and the link stays.
    int linkError = 0;
    m_final = ResolveTrustedLink(m_target, linkError);
    if (linkError != 0)
        return Fail(linkError);

    // The mode to give the new file: the replaced file's, or the default for a new one.
    const mode_t createMode = m_access == FileAccess::Private ? 0600 : 0666;
    bool keepMode = false;
    mode_t mode = 0;
    struct stat existing
    {};
    if (::lstat(m_final.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return Fail(EISDIR);
        // Writing into a FIFO or device would block or have effects; replacing it would destroy
        // something that is not ours.
        if (!S_ISREG(existing.st_mode))
            return Fail(EEXIST);
        keepMode = true;
        mode = existing.st_mode & 0777;
        if (m_access == FileAccess::Private)
            mode &= 0700;
    } else if (errno != ENOENT) {
        return Fail(errno);
    }

    RemoveStaleTemporaries(m_final);

    const std::filesystem::path folder = FolderOf(m_final);
    const std::string stem = TemporaryStem(m_final);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = folder / ("." + stem + "." + RandomSuffix() + ".tmp");
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, createMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        m_fd = fd;
        m_temporary = std::move(candidate);
        // Held until the file is renamed or dropped: a locked temporary is being written, not stale.
        // Where the file system has no locks, the age alone keeps a slow writer's file.
        (void)::flock(m_fd, LOCK_EX | LOCK_NB);
        if (keepMode && ::fchmod(m_fd, mode) != 0)
            return Fail(errno);
        // Root saving a user's file hands it back to its owner; anyone else cannot and need not.
        // Should that fail, the file is still written, as root's.
        if (keepMode && ::geteuid() == 0) {
            [[maybe_unused]] const int handedBack = ::fchown(m_fd, existing.st_uid, existing.st_gid);
        }
        return true;
    }
    return Fail(EEXIST);
}

bool AtomicFile::WriteOut(std::string_view rest)
{
    while (!rest.empty()) {
        const ssize_t written = ::write(m_fd, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (written == 0)
            return Fail(EIO);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::Flush()
{
    if (!WriteOut(m_pending))
        return false;
    m_pending.clear();
    return true;
}

bool AtomicFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (m_pending.size() + bytes.size() < kBlockSize) {
        m_pending.append(bytes);
        return true;
    }
    return Flush() && WriteOut(bytes);
}

bool AtomicFile::Commit()
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (!Flush())
        return false;
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    if (!CloseAndRename())
        return false;
    // The rename itself reaches the disk with the folder; a failure here cannot be undone.
    const int dir = ::open(FolderOf(m_final).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool AtomicFile::Stage()
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    if (!Flush())
        return false;
    if (::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
        return Fail(errno);
    return true;
}

bool AtomicFile::CommitStaged()
{
    if (m_fd < 0)
        return Fail(m_error != 0 ? m_error : EBADF);
    // Every byte written and on the disk before the rename, without a flush of the disk's cache each.
    if (::sync_file_range(m_fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        return Fail(errno);
    return CloseAndRename();
}

bool AtomicFile::CloseAndRename()
{
    // close() may report a delayed write error (NFS): the file is not sound then.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return Fail(errno);
    if (::rename(m_temporary.c_str(), m_final.c_str()) != 0)
        return Fail(errno);
    m_temporary.clear();
    m_committed = true;
    return true;
}

void AtomicFile::Discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
}

int WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileAccess access)
{
    AtomicFile file(target, access);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return 0;
    return file.Error();
}

std::vector<int> WriteFilesAtomically(std::span<const std::pair<std::filesystem::path, std::string_view>> files,
                                      FileAccess access)
{
    std::vector<std::unique_ptr<AtomicFile>> staged;
    for (const auto& [target, bytes] : files) {
        auto file = std::make_unique<AtomicFile>(target, access);
        if (file->Open() && file->Write(bytes))
            file->Stage();
        staged.push_back(std::move(file));
    }
    std::vector<int> errors;
    std::set<std::filesystem::path> folders;
    for (const auto& file : staged) {
        errors.push_back(file->Error() == 0 && file->CommitStaged() ? 0 : file->Error());
        if (errors.back() == 0)
            folders.insert(FolderOf(file->WrittenPath()));
    }
    for (const std::filesystem::path& folder : folders) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = dir < 0 ? errno : ::fsync(dir) != 0 ? errno : 0;
        if (dir >= 0)
            ::close(dir);
        // The files are in place but may not last: said as a failure, so that they are written again.
        if (error != 0) {
            for (std::size_t i = 0; i < staged.size(); ++i) {
                if (errors[i] == 0 && FolderOf(staged[i]->WrittenPath()) == folder)
                    errors[i] = error;
            }
        }
    }
    return errors;
}

} // namespace platform
