#pragma once

#include <filesystem>

namespace platform {

/// Where a file written under `path` really belongs: `path` itself when it is no symbolic link (or
/// nothing is there yet), else the end of its chain of links. A link is followed only when this user
/// or root owns it, and in a folder every user may write to (such as /tmp) only when it is this
/// user's own: anyone else's link could send the write to a file of their choosing. `error` is 0, or
/// EACCES for a link that may not be followed, ELOOP for a chain that does not end, or the errno of
/// a look that failed; the path is empty then.
std::filesystem::path ResolveTrustedLink(const std::filesystem::path& path, int& error);

} // namespace platform
