#pragma once

#include <portio/PortAddress.h>

#include <cstdint>
#include <string>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define PORTIO_HAVE_DIRECT_IO 1
#endif

namespace portio {

/// Direct register access with the processor's port instructions (Linux on x86).
///
/// Claim() asks the kernel for access: iopl(3) for every address when the process may have it
/// (then any address can be read, as a tracer of arbitrary ports needs), otherwise ioperm for
/// the three registers at the base and the extended control register at base + 0x402. Both need
/// privilege (CAP_SYS_RAWIO, in practice root); an unprivileged process, a kernel without the
/// calls (ENOSYS) or another platform makes Claim() false. An address the process was not granted
/// reads 0xFF instead of faulting, and writes to it are dropped.
class DirectPort
{
public:
    explicit DirectPort(std::uint16_t base);
    ~DirectPort();
    DirectPort(DirectPort&& other) noexcept;
    DirectPort& operator=(DirectPort&& other) noexcept;
    DirectPort(const DirectPort&) = delete;
    DirectPort& operator=(const DirectPort&) = delete;

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
#if defined(PORTIO_HAVE_DIRECT_IO)
        if (Granted(address)) {
            return inb(address);
        }
#else
        (void)address;
#endif
        return kFloatingBus;
    }

    void WritePortByte(std::uint16_t address, std::uint8_t value)
    {
#if defined(PORTIO_HAVE_DIRECT_IO)
        if (Granted(address)) {
            outb(value, address);
        }
#else
        (void)address;
        (void)value;
#endif
    }

    /// Gets I/O permission; false when the kernel refuses (EPERM, ENOSYS) or on other platforms.
    bool Claim();
    /// Gives the permission back; does nothing when not claimed.
    void Release();
    std::string Describe() const;

    std::uint16_t base() const
    {
        return m_base;
    }
    bool claimed() const
    {
        return m_access != Access::None;
    }

private:
    enum class Access : std::uint8_t { None, Range, All };

    bool Granted(std::uint16_t address) const
    {
        if (m_access == Access::All) {
            return true;
        }
        return m_access == Access::Range &&
               (static_cast<std::uint16_t>(address - m_base) <= kControlOffset ||
                (m_ecrGranted && address == static_cast<std::uint16_t>(m_base + kEcrOffset)));
    }

    std::uint16_t m_base;
    Access m_access = Access::None;
    bool m_ecrGranted = false;
};

} // namespace portio
