#pragma once

#include <string>
#include <string_view>

namespace tarimetr {

/// A file written in pieces that appears under its name whole or not at all, readable as the
/// user's umask allows: the CSV of the history goes to a spreadsheet, often someone else's.
class ExportFile
{
public:
    virtual ~ExportFile() = default;
    /// Starts the file at `path`; the earlier file there stays until Commit.
    virtual bool Open(const std::string& path) = 0;
    /// False after the first failure.
    virtual bool Write(std::string_view bytes) = 0;
    /// Puts the file in place; nothing is left of it when it fails.
    virtual bool Commit() = 0;
};

} // namespace tarimetr
