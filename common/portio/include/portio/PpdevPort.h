#pragma once

#include <portio/PortAddress.h>

#include <cstdint>
#include <string>

namespace portio {

/// A real parallel port through the Linux ppdev driver (/dev/parportN).
///
/// Claim() opens the device for reading and writing and claims it exclusively (PPEXCL, then
/// PPCLAIM), so no other program or kernel driver uses the port while it is held. Addresses map
/// relative to the base the port was made for: base + 0 data, base + 1 status, base + 2 control.
/// The extended control register (base + 0x402) is not reachable through ppdev and, like every
/// other address or any address while the port is not claimed, reads 0xFF; writes there are
/// dropped.
///
/// The driver keeps the direction bit (control bit 5) apart from the control register: a control
/// write switches the data lines with PPDATADIR when bit 5 changes, and a control read shows
/// bit 5 as the direction last set, as the register of a bidirectional port would.
class PpdevPort
{
public:
    PpdevPort(std::string device, std::uint16_t base);
    ~PpdevPort();
    PpdevPort(PpdevPort&& other) noexcept;
    PpdevPort& operator=(PpdevPort&& other) noexcept;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
        if (m_fd < 0) {
            return kFloatingBus;
        }
        return ReadRegister(static_cast<std::uint16_t>(address - m_base));
    }

    void WritePortByte(std::uint16_t address, std::uint8_t value)
    {
        if (m_fd >= 0) {
            WriteRegister(static_cast<std::uint16_t>(address - m_base), value);
        }
    }

    /// Opens and claims the device; false (and nothing held) when either step fails.
    bool Claim();
    /// Releases the claim and closes the device; does nothing when not claimed.
    void Release();
    std::string Describe() const { return m_device; }

    const std::string& device() const { return m_device; }
    std::uint16_t base() const { return m_base; }
    bool claimed() const { return m_fd >= 0; }

private:
    std::uint8_t ReadRegister(std::uint16_t offset);
    void WriteRegister(std::uint16_t offset, std::uint8_t value);

    std::string m_device;
    std::uint16_t m_base;
    int m_fd = -1;
    bool m_reverse = false;
};

} // namespace portio
