#include "PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

FolderState CheckPrivateFolder(const std::filesystem::path& folder)
{
    struct stat st
    {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? FolderState::Missing : FolderState::Unsafe;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        return FolderState::Private;
    return FolderState::Unsafe;
}

bool MakePrivateFolder(const std::filesystem::path& folder, std::string& error)
{
    if (folder.empty()) {
        error = "no folder for run-time files";
        return false;
    }
    if (CheckPrivateFolder(folder) == FolderState::Missing) {
        if (folder.has_parent_path() && folder.parent_path() != folder) {
            struct stat st
            {};
            if (::stat(folder.parent_path().c_str(), &st) != 0 && errno == ENOENT &&
                !MakePrivateFolder(folder.parent_path(), error))
                return false;
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // Checked after creating too: someone may have put their own folder or a link there first.
    if (CheckPrivateFolder(folder) != FolderState::Private) {
        error = folder.string() + " is not a folder of this user alone";
        return false;
    }
    return true;
}

} // namespace platform::detail
