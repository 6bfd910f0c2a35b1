#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Who may read a file that is written afresh.
enum class FileAccess {
    Shared,  ///< a new file gets 0666 less the umask; a replaced file keeps its mode
    Private, ///< 0600 for a new file; a replaced file keeps its mode without group and other bits
};

/// Writes a whole file so that readers see either the earlier file or the complete new one.
///
/// The bytes go into a fresh file beside the target (unique name, created with O_EXCL), are
/// flushed to disk and then renamed over the target. On any failure (full disk, file-size limit,
/// unwritable folder, a folder under the target's name...) the temporary file is removed and the
/// earlier file is left as it was. A symbolic link under the target's name that this user or root
/// owns is written through: the file at the end of its chain is replaced, in that file's folder,
/// and the link stays (ResolveTrustedLink() says which links count; any other fails with EACCES).
/// A folder, FIFO, socket or device under the name is refused and left alone. Nothing throws
/// except std::bad_alloc.
///
/// The temporary file is locked while it is written; Open() removes this user's temporary files of
/// the same target that a killed writer left (unlocked, untouched for some seconds).
///
/// Write() may be called with small pieces: they are gathered and written in large blocks.
class AtomicFile
{
public:
    explicit AtomicFile(std::filesystem::path target, FileAccess access = FileAccess::Shared);
    /// Discards the temporary file unless Commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file; false (see Error()) when it cannot be made or the target
    /// cannot be replaced.
    bool Open();

    /// Appends bytes; false after the first failure (and every later call).
    bool Write(std::string_view bytes);

    /// Writes what is pending, flushes it to disk and renames the file over the target.
    bool Commit();

    /// The two halves of Commit() for files written together (WriteFilesAtomically): Stage()
    /// writes what is pending and starts it on its way to the disk; CommitStaged() waits for that
    /// and renames, leaving the one flush of the folder to the caller.
    bool Stage();
    bool CommitStaged();

    /// Drops the temporary file; the target is not touched. Safe to call at any time.
    void Discard();

    /// The errno of the first failure, 0 while all went well.
    int Error() const { return m_error; }

    const std::filesystem::path& Target() const { return m_target; }
    /// The file that is replaced: the target, or the end of the link under its name (known after
    /// Open()).
    const std::filesystem::path& WrittenPath() const { return m_final.empty() ? m_target : m_final; }
    /// The temporary file's path while it exists (empty otherwise).
    const std::filesystem::path& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(int error);
    bool Flush();
    /// The written file takes the target's name.
    bool CloseAndRename();
    bool WriteOut(std::string_view bytes);

    std::filesystem::path m_target;
    std::filesystem::path m_final;
    FileAccess m_access;
    std::filesystem::path m_temporary;
    std::string m_pending;
    int m_fd = -1;
    int m_error = 0;
    bool m_committed = false;
};

/// Writes `bytes` as the whole content of `target` through an AtomicFile; 0 on success, else the
/// errno of the failure.
int WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                        FileAccess access = FileAccess::Shared);

/// Writes several whole files as WriteFileAtomically does each, but waits for the disk once for
/// all of them rather than twice a file: their data is written out together, renamed into place,
/// and each folder is flushed once (a journalled file system flushes the disk's cache before that
/// commit, so the data written before it lasts too). The errno of each file, 0 where it was written.
std::vector<int> WriteFilesAtomically(std::span<const std::pair<std::filesystem::path, std::string_view>> files,
                                      FileAccess access = FileAccess::Shared);

} // namespace platform
