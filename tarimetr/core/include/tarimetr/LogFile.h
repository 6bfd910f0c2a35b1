#pragma once

#include <string>
#include <string_view>

namespace tarimetr {

/// Appending to the connection log on disk. The core decides every byte; this only puts them there.
class LogFile
{
public:
    virtual ~LogFile() = default;
    /// Appends `bytes` to the file at `path`. A file that does not exist yet is first created with
    /// `header` as its only content; creation is exclusive, so of two writers only one writes it.
    /// False when the file cannot be opened, created or written whole.
    virtual bool Append(const std::string& path, std::string_view header, std::string_view bytes) = 0;
};

} // namespace tarimetr
