#include <tarimetr/PosixExportFile.h>

namespace tarimetr {

bool PosixExportFile::Open(const std::string& path)
{
    m_file = std::make_unique<platform::AtomicFile>(path, platform::FileAccess::Shared);
    m_unstaged = 0;
    return m_file->Open();
}

bool PosixExportFile::Write(std::string_view bytes)
{
    if (m_file == nullptr || !m_file->Write(bytes)) {
        return false;
    }
    // The disk gets what is written while the rest is still being made, so the flush at the end
    // waits for the last part only.
    m_unstaged += bytes.size();
    if (m_unstaged >= kStageBytes) {
        m_unstaged = 0;
        return m_file->Stage();
    }
    return true;
}

bool PosixExportFile::Commit()
{
    const bool ok = m_file != nullptr && m_file->Commit();
    m_file.reset();
    return ok;
}

} // namespace tarimetr
