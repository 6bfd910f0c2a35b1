#pragma once

#include <tarimetr/AlertTone.h>
#include <tarimetr/Settings.h>

#include <platform/AppFolders.h>

namespace tarimetr {

/// The two default paths of the settings: "protokol.txt" in the files folder (beside the program
/// in a writable portable folder, otherwise the data folder) and "upozorneni.wav" in the data
/// folder. Creates the data folder and, through `tone`, the alert tone when missing.
DefaultPaths DefaultFilePaths(const platform::AppFolders& folders, AlertToneWriter& tone);

/// Where the running connection is kept: "bezici-spojeni.txt" in the data folder, which is made
/// when missing. Empty when there is no data folder.
std::string RunningConnectionPath(const platform::AppFolders& folders);

} // namespace tarimetr
