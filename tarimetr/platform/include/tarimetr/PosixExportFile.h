#pragma once

#include <tarimetr/ExportFile.h>

#include <platform/AtomicFile.h>

#include <memory>

namespace tarimetr {

/// An export written beside its target and renamed over it (platform::AtomicFile), new files with
/// 0666 less the umask.
class PosixExportFile final : public ExportFile
{
public:
    bool Open(const std::string& path) override;
    bool Write(std::string_view bytes) override;
    bool Commit() override;

private:
    std::unique_ptr<platform::AtomicFile> m_file;
};

} // namespace tarimetr
