/*
 * Gives tests a scratch folder of their own and raw file access. TempDir makes a randomly named
 * folder under the system temporary folder when built and removes it with all its content when
 * destroyed. WriteFile and ReadFile move bytes in binary mode.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace pravex::test {

/// A fresh folder under the system's temporary folder, removed with its content.
class TempDir
{
public:
    TempDir()
    {
        std::random_device rd;
        // Two random_device draws joined in decimal make the name hard for separate runs to
        // repeat.
        m_path =
            std::filesystem::temp_directory_path() / ("pravex-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        // Uses the error_code overload so a failed removal cannot throw from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Not copyable: two copies would each remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed by the end of this statement.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads every byte up to the end of the file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace pravex::test
