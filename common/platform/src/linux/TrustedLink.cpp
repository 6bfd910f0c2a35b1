/*
 * Follows a chain of symbolic links to the path at its end and accepts each link only when the
 * effective user or root owns it. A root-owned link in a world-writable folder is refused, while
 * the user's own link there is followed. On a refusal or failure it returns an empty path and sets
 * error to an errno code; otherwise error is 0.
 */
#include <platform/TrustedLink.h>

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

} // namespace

std::filesystem::path ResolveTrustedLink(const std::filesystem::path& path, int& error)
{
    error = 0;
    const uid_t self = ::geteuid();
    std::filesystem::path current = path;
    // followed runs 0 to kMaxLinks, so a chain of 40 links is resolved and one of 41 ends in
    // ELOOP.
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat st
        {};
        if (::lstat(current.c_str(), &st) != 0) {
            // The missing end is returned so that a writer can create it.
            if (errno == ENOENT)
                return current; // a link that points to a file yet to be made
            error = errno;
            return {};
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != self && st.st_uid != 0) {
            error = EACCES;
            return {};
        }
        const std::filesystem::path folder = current.has_parent_path() ? current.parent_path() : ".";
        struct stat folderSt
        {};
        if (::stat(folder.c_str(), &folderSt) != 0) {
            error = errno;
            return {};
        }
        if ((folderSt.st_mode & S_IWOTH) != 0 && st.st_uid != self) {
            error = EACCES;
            return {};
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        // A relative target counts from the link's folder: ~/.bashrc pointing to dotfiles/bashrc
        // gives ~/dotfiles/bashrc.
        current = next.is_absolute() ? next : folder / next;
    }
    error = ELOOP;
    return {};
}

} // namespace platform
