#include <tarimetr/PosixExportFile.h>

namespace tarimetr {

bool PosixExportFile::Open(const std::string& path)
{
    m_file = std::make_unique<platform::AtomicFile>(path, platform::FileAccess::Shared);
    return m_file->Open();
}

bool PosixExportFile::Write(std::string_view bytes)
{
    return m_file != nullptr && m_file->Write(bytes);
}

bool PosixExportFile::Commit()
{
    const bool ok = m_file != nullptr && m_file->Commit();
    m_file.reset();
    return ok;
}

} // namespace tarimetr
