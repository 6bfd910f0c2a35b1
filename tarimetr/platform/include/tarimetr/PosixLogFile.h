#pragma once

#include <tarimetr/LogFile.h>

namespace tarimetr {

/// The log on a POSIX file system: O_APPEND writes, exclusive creation with the header. A write that
/// fails part-way is cut back off, so the file never keeps a partial record or header.
class PosixLogFile : public LogFile
{
public:
    bool Append(const std::string& path, std::string_view header, std::string_view bytes) override;
};

} // namespace tarimetr
