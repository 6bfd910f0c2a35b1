#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

/// A fresh, private folder under the system's temporary folder (mkdtemp), removed with all it
/// holds when the object goes. Each object has its own folder, so tests may run in parallel.
class TempDir
{
public:
    /// `prefix` starts the folder's name, to tell whose leftovers they are after a crash.
    explicit TempDir(std::string_view prefix = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    /// The path of `name` inside the folder as a string, for interfaces that take one.
    std::string File(std::string_view name) const { return (m_path / name).string(); }

    /// Writes `bytes` to `name` in the folder and gives its path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
    /// The bytes of `name` in the folder.
    std::string Read(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

/// Writes the bytes exactly (binary, replacing the file); throws std::runtime_error when it cannot.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

/// The file's bytes exactly; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

} // namespace testsupport
