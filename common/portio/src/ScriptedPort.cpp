#include <portio/ScriptedPort.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace portio {

ScriptedPort::ScriptedPort(std::vector<std::uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name))
{
    // One floating byte keeps the read free of an emptiness check.
    if (m_bytes.empty()) {
        m_bytes.push_back(kFloatingBus);
    }
}

std::optional<ScriptedPort> ScriptedPort::FromFile(const std::filesystem::path& path, std::string* error)
{
    auto fail = [&](const std::string& reason) -> std::optional<ScriptedPort> {
        if (error) {
            *error = "script file " + path.string() + ": " + reason;
        }
        return std::nullopt;
    };

    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return fail("is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(errno != 0 ? std::strerror(errno) : "cannot be opened");
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return fail("cannot be read");
    }
    if (size == 0) {
        return fail("is empty");
    }
    if (static_cast<std::uintmax_t>(size) > kMaxFileSize) {
        return fail("is larger than " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return fail("cannot be read");
    }
    return ScriptedPort(std::move(bytes), path.string());
}

bool ScriptedPort::Claim()
{
    m_dataCursor = 0;
    m_statusCursor = 0;
    return true;
}

std::string ScriptedPort::Describe() const
{
    if (m_name.empty()) {
        return "script (" + std::to_string(m_bytes.size()) + " bytes)";
    }
    return "script " + m_name;
}

} // namespace portio
