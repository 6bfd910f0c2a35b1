#pragma once

#include <filesystem>
#include <string>

namespace platform::detail {

enum class FolderState {
    Missing, ///< nothing under the name
    Private, ///< a real folder (not a link) of this user that nobody else may enter
    Unsafe,  ///< anything else: another user's, wider permissions, a link, a file, unreadable
};

FolderState CheckPrivateFolder(const std::filesystem::path& folder);

/// Creates the folder (and missing parents) with mode 0700, then accepts it only when it is private
/// (see FolderState); `error` says why not.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string& error);

} // namespace platform::detail
