/*
 * Drives a parallel port through the Linux ppdev character device. Claim opens the device, takes
 * it exclusively and claims it. The register reads and writes map each offset onto a ppdev ioctl,
 * and Release hands the port back. m_fd is -1 whenever the port is unclaimed, which makes Release
 * a no-op after the first call. m_reverse caches the data-direction bit 0x20 of the control
 * register, because the driver is told the direction separately through PPDATADIR. Off Linux,
 * Claim fails and the reads return the floating-bus value.
 */
#include <portio/PpdevPort.h>

#include <utility>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#define PORTIO_HAVE_PPDEV 1
#endif

namespace portio {

PpdevPort::PpdevPort(std::string device, std::uint16_t base) : m_device(std::move(device)), m_base(base) {}

PpdevPort::~PpdevPort()
{
    Release();
}

// The source descriptor becomes -1, so only this object closes it.
PpdevPort::PpdevPort(PpdevPort&& other) noexcept
    : m_device(std::move(other.m_device)), m_base(other.m_base), m_fd(std::exchange(other.m_fd, -1)),
      m_reverse(other.m_reverse)
{}

PpdevPort& PpdevPort::operator=(PpdevPort&& other) noexcept
{
    if (this != &other) {
        // Releases and closes this object's own descriptor before taking over the other one.
        Release();
        m_device = std::move(other.m_device);
        m_base = other.m_base;
        m_fd = std::exchange(other.m_fd, -1);
        m_reverse = other.m_reverse;
    }
    return *this;
}

#if defined(PORTIO_HAVE_PPDEV)

bool PpdevPort::Claim()
{
    if (m_fd >= 0) {
        return true;
    }
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(m_device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // PPEXCL has to precede PPCLAIM. If either call fails, the descriptor is closed and the port
    // stays unclaimed.
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    // The lines are left as they are: switching them to outputs here could fight a device that
    // drives them. Until a control write sets it, the direction is taken as forward.
    m_reverse = false;
    return true;
}

void PpdevPort::Release()
{
    if (m_fd < 0) {
        return;
    }
    ::ioctl(m_fd, PPRELEASE);
    ::close(m_fd);
    m_fd = -1;
    m_reverse = false;
}

// Any failing ioctl, including one on an unopened descriptor, and any unknown offset all read as
// kFloatingBus.
std::uint8_t PpdevPort::ReadRegister(std::uint16_t offset)
{
    unsigned char value = kFloatingBus;
    switch (offset) {
    case kDataOffset:
        if (::ioctl(m_fd, PPRDATA, &value) != 0) {
            return kFloatingBus;
        }
        return value;
    case kStatusOffset:
        if (::ioctl(m_fd, PPRSTATUS, &value) != 0) {
            return kFloatingBus;
        }
        return value;
    case kControlOffset:
        if (::ioctl(m_fd, PPRCONTROL, &value) != 0) {
            return kFloatingBus;
        }
        // Bit 0x20 is replaced by the cached direction. A driver value of 0xC4 with m_reverse set
        // reads as 0xE4.
        return static_cast<std::uint8_t>((value & ~0x20u) | (m_reverse ? 0x20u : 0u));
    default:
        return kFloatingBus;
    }
}

void PpdevPort::WriteRegister(std::uint16_t offset, std::uint8_t value)
{
    unsigned char byte = value;
    switch (offset) {
    case kDataOffset:
        ::ioctl(m_fd, PPWDATA, &byte);
        break;
    case kControlOffset: {
        const bool reverse = (value & 0x20u) != 0;
        // The direction changes only when the bit differs, and m_reverse follows only a successful
        // PPDATADIR, so the cache never claims a direction the driver refused.
        if (reverse != m_reverse) {
            int direction = reverse ? 1 : 0;
            if (::ioctl(m_fd, PPDATADIR, &direction) == 0) {
                m_reverse = reverse;
            }
        }
        // The driver takes only the four output lines of the control register.
        byte = static_cast<unsigned char>(value & 0x0Fu);
        ::ioctl(m_fd, PPWCONTROL, &byte);
        break;
    }
    // The status register is read-only, so writes to it and to any other offset are dropped.
    default:
        break;
    }
}

#else

bool PpdevPort::Claim()
{
    return false;
}

void PpdevPort::Release() {}

std::uint8_t PpdevPort::ReadRegister(std::uint16_t)
{
    return kFloatingBus;
}

void PpdevPort::WriteRegister(std::uint16_t, std::uint8_t) {}

#endif

} // namespace portio
