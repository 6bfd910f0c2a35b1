/*
 * Gives the process raw x86 I/O port access to a parallel port at a fixed base. Claim first tries
 * full I/O privilege, then falls back to a per-port grant for the three registers plus an optional
 * one for the ECR. m_access and m_ecrGranted record which grant is held, so Release undoes exactly
 * that grant. The destructor and move-assignment both release. A move hands the grant over and
 * leaves the source holding none.
 */
#include <portio/DirectPort.h>

#include <cstdio>
#include <utility>

namespace portio {

DirectPort::DirectPort(std::uint16_t base) : m_base(base) {}

DirectPort::~DirectPort()
{
    Release();
}

// The source is left at None with no ECR grant, so its destructor revokes nothing that this object
// now owns.
DirectPort::DirectPort(DirectPort&& other) noexcept
    : m_base(other.m_base), m_access(std::exchange(other.m_access, Access::None)),
      m_ecrGranted(std::exchange(other.m_ecrGranted, false))
{}

DirectPort& DirectPort::operator=(DirectPort&& other) noexcept
{
    if (this != &other) {
        // Drops this object's own grant first; overwriting m_access would otherwise lose track of
        // it and leave it held.
        Release();
        m_base = other.m_base;
        m_access = std::exchange(other.m_access, Access::None);
        m_ecrGranted = std::exchange(other.m_ecrGranted, false);
    }
    return *this;
}

bool DirectPort::Claim()
{
    // A second Claim keeps the existing grant and reports success.
    if (m_access != Access::None) {
        return true;
    }
#if defined(PORTIO_HAVE_DIRECT_IO)
    if (iopl(3) == 0) {
        m_access = Access::All;
        return true;
    }
    // Computed in unsigned so that base plus offset cannot wrap around a 16-bit value.
    const unsigned ecr = static_cast<unsigned>(m_base) + kEcrOffset;
    // The three registers may end just below 0x10000; the ECR is then out of reach.
    if (static_cast<unsigned>(m_base) + kControlOffset <= 0xFFFF && ioperm(m_base, 3, 1) == 0) {
        // The ECR grant is optional: if it fails, Range access to the three registers still counts
        // as claimed, and the flag tells Release whether to revoke it.
        m_ecrGranted = ecr <= 0xFFFF && ioperm(ecr, 1, 1) == 0;
        m_access = Access::Range;
        return true;
    }
#endif
    return false;
}

void DirectPort::Release()
{
#if defined(PORTIO_HAVE_DIRECT_IO)
    if (m_access == Access::All) {
        iopl(0);
    } else if (m_access == Access::Range) {
        ioperm(m_base, 3, 0);
        if (m_ecrGranted) {
            ioperm(static_cast<unsigned>(m_base) + kEcrOffset, 1, 0);
        }
    }
#endif
    // Reset unconditionally, so the state reads as unclaimed even in builds without direct I/O.
    m_access = Access::None;
    m_ecrGranted = false;
}

std::string DirectPort::Describe() const
{
    char text[32];
    // %03X pads to three hex digits; base 0x278 gives "direct I/O at 0x278".
    std::snprintf(text, sizeof text, "direct I/O at 0x%03X", static_cast<unsigned>(m_base));
    return text;
}

} // namespace portio
