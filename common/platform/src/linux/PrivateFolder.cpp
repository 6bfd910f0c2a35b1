/*
 * Decides whether a path is a real folder, not a link, owned by the effective user with no group
 * or other permission bits, and makes such folders on demand. CheckPrivateFolder gives a three-way
 * answer that MakePrivateFolder uses only to decide whether to create. MakePrivateFolder creates
 * missing ancestors by calling itself, so each one made must pass the same test. It then checks
 * the folder again with WhyNotPrivate, whose text becomes the caller's error and whose emptiness
 * means success.
 */
#include "PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

// lstat, not stat, so a link to a private folder is Unsafe; any failure other than ENOENT, such as
// EACCES on a parent, is Unsafe too.
FolderState CheckPrivateFolder(const std::filesystem::path& folder)
{
    struct stat st
    {};
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? FolderState::Missing : FolderState::Unsafe;
    // The 077 mask is every group and other bit: 0700 passes, 0750 or 0701 does not.
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
        return FolderState::Private;
    return FolderState::Unsafe;
}

namespace {

// Why the folder is not private, in a few words; empty when it is.
std::string WhyNotPrivate(const std::filesystem::path& folder)
{
    struct stat st
    {};
    if (::lstat(folder.c_str(), &st) != 0)
        return "cannot use " + folder.string() + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return folder.string() + " is a symbolic link, not a folder of this user alone";
    if (!S_ISDIR(st.st_mode))
        return folder.string() + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder.string() + " belongs to another user";
    if ((st.st_mode & 077) != 0) {
        // Four octal digits and the terminator fit in eight bytes; the 07777 mask keeps the
        // special bits, so a shared /tmp-style folder reads "1777".
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return folder.string() + " is not a folder of this user alone (mode " + mode + ")";
    }
    return {};
}

} // namespace

bool MakePrivateFolder(const std::filesystem::path& folder, std::string& error)
{
    if (folder.empty()) {
        error = "no folder for run-time files";
        return false;
    }
    // Only a missing folder is created; an existing unsafe one is left untouched and reported by
    // the check below.
    if (CheckPrivateFolder(folder) == FolderState::Missing) {
        // The root's parent is itself, which ends the recursion.
        if (folder.has_parent_path() && folder.parent_path() != folder) {
            struct stat st
            {};
            // stat follows links, so an existing parent reached through a link is accepted as it
            // is; only a parent that does not exist is made, with the same 0700 rule.
            if (::stat(folder.parent_path().c_str(), &st) != 0 && errno == ENOENT &&
                !MakePrivateFolder(folder.parent_path(), error))
                return false;
        }
        // EEXIST is tolerated because another process may create the folder between the check and
        // mkdir; the check below then judges what is there.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // Checked after creating too: someone may have put their own folder or a link there first.
    error = WhyNotPrivate(folder);
    return error.empty();
}

} // namespace platform::detail
