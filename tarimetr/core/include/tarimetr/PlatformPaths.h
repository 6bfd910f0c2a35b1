#pragma once

#include <tarimetr/AlertTone.h>
#include <tarimetr/Settings.h>

#include <string>

namespace tarimetr {

/// Folder of the running program file, with a trailing "/"; empty when unknown.
std::string ProgramDirectory();

/// The per-user data folder of tarimetr ($XDG_DATA_HOME/tarimetr or ~/.local/share/tarimetr), with "/".
std::string UserDataDirectory();

/// "protokol.txt" beside the program when that folder is writable (a portable install),
/// otherwise in the per-user data folder.
std::string DefaultLogPath(const std::string& programDir, const std::string& dataDir);

/// The two default paths of the settings; creates the data folder and, through `tone`, the alert
/// tone when missing.
DefaultPaths SystemDefaultPaths(AlertToneWriter& tone);

} // namespace tarimetr
