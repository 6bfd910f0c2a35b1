#pragma once

#include <portio/PortAddress.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace portio {

/// A port that plays back prepared bytes: the deterministic source for tests and demos.
///
/// Reads of the data register and reads of the status register (at any of the three standard
/// bases) each step their own cursor through the bytes, wrapping at the end; both start at the
/// first byte when the port is created and again on every Claim(). The bytes are register
/// values as read, so a status byte is taken as it stands (no Busy inversion is applied).
/// Control writes are kept and read back; data writes are ignored; every other address,
/// the extended control register at base + 0x402 included, reads 0xFF.
class ScriptedPort
{
public:
    /// Control register value before the first write, as a port fresh from the BIOS shows it.
    static constexpr std::uint8_t kInitialControl = 0x0C;
    /// Larger files are refused rather than read into memory whole.
    static constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;

    /// An empty vector gives a port whose data and status read 0xFF (MakePort refuses it).
    explicit ScriptedPort(std::vector<std::uint8_t> bytes, std::string name = {});

    /// Reads the whole file; std::nullopt with a one-line reason when it cannot be read,
    /// is empty or is larger than kMaxFileSize.
    static std::optional<ScriptedPort> FromFile(const std::filesystem::path& path, std::string* error);

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
        switch (StandardRegister(address)) {
        case Register::Data:
            return Step(m_dataCursor);
        case Register::Status:
            return Step(m_statusCursor);
        case Register::Control:
            return m_control;
        case Register::None:
            break;
        }
        return kFloatingBus;
    }

    void WritePortByte(std::uint16_t address, std::uint8_t value)
    {
        if (StandardRegister(address) == Register::Control) {
            m_control = value;
        }
    }

    /// Always succeeds; rewinds both cursors to the first byte.
    bool Claim();
    void Release() {}
    std::string Describe() const;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t dataCursor() const { return m_dataCursor; }
    std::size_t statusCursor() const { return m_statusCursor; }

private:
    std::uint8_t Step(std::size_t& cursor)
    {
        const std::uint8_t value = m_bytes[cursor];
        if (++cursor == m_bytes.size()) {
            cursor = 0;
        }
        return value;
    }

    std::vector<std::uint8_t> m_bytes;
    std::string m_name;
    std::size_t m_dataCursor = 0;
    std::size_t m_statusCursor = 0;
    std::uint8_t m_control = kInitialControl;
};

} // namespace portio
