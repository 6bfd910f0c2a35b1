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
    static constexpr std::size_t kStageBytes = 4 << 20;

    std::unique_ptr<platform::AtomicFile> m_file;
    std::size_t m_unstaged = 0;
};

} // namespace tarimetr
