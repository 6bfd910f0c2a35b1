/*
 * Serves a fixed byte sequence as the port's input, either from memory or from a regular file on
 * disk. FromFile turns each kind of load failure into std::nullopt plus a one-line reason. Claim
 * rewinds the separate data and status cursors to the first byte. Describe names the script by its
 * file path, or by its size when it has no name.
 */
#include <portio/ScriptedPort.h>

#include <platform/RegularFile.h>

#include <cerrno>
#include <cstring>

namespace portio {

ScriptedPort::ScriptedPort(std::vector<std::uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name))
{
    // One floating byte keeps the read free of an emptiness check.
    if (m_bytes.empty()) {
        m_bytes.push_back(kFloatingBus);
    }
}

// error may be null, in which case the failure is only returned. Every reason is prefixed with the
// path.
std::optional<ScriptedPort> ScriptedPort::FromFile(const std::filesystem::path& path, std::string* error)
{
    auto fail = [&](const std::string& reason) -> std::optional<ScriptedPort> {
        if (error) {
            *error = "script file " + path.string() + ": " + reason;
        }
        return std::nullopt;
    };

    // Only a regular file: a FIFO would hang the open, a device would never end.
    int code = 0;
    // The file is read up to kMaxFileSize bytes. On failure, code receives the errno value that
    // the switch below maps to a message.
    const auto text = platform::ReadRegularFile(path, kMaxFileSize, &code);
    if (!text) {
        switch (code) {
        case EISDIR:
            return fail("is a folder, not a file");
        case EINVAL:
            return fail("is not a regular file");
        case EFBIG:
            // Integer division gives the limit in whole MiB, truncated.
            return fail("is larger than " + std::to_string(kMaxFileSize / (1024 * 1024)) + " MiB");
        default:
            return fail(std::strerror(code));
        }
    }
    // An empty file is refused here rather than quietly becoming the constructor's single floating
    // byte.
    if (text->empty()) {
        return fail("is empty");
    }
    std::vector<std::uint8_t> bytes(text->begin(), text->end());
    return ScriptedPort(std::move(bytes), path.string());
}

bool ScriptedPort::Claim()
{
    // Only the cursors rewind; the control value survives, and claiming never fails.
    m_dataCursor = 0;
    m_statusCursor = 0;
    return true;
}

std::string ScriptedPort::Describe() const
{
    if (m_name.empty()) {
        // An unnamed three-byte script reads "script (3 bytes)".
        return "script (" + std::to_string(m_bytes.size()) + " bytes)";
    }
    return "script " + m_name;
}

} // namespace portio
