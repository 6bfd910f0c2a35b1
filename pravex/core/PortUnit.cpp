/*
 * Holds at most one claimed port, built by a replaceable factory, and times captures with a
 * performance counter. ClaimPort first releases any previous port and keeps the new one only if
 * claiming it succeeds; the destructor releases it as well. StartTimer must run before StopTimer,
 * whose result depends on the frequency and start it stored.
 */
#include <pravex/PortUnit.h>

#include <pravex/unit4all.h>

namespace pravex {

PortUnit::PortUnit(PerformanceCounter& counter, std::function<void(bool)> setRealtime, PortFactory factory)
    : m_counter(counter), m_setRealtime(std::move(setRealtime)), m_factory(std::move(factory))
{}

PortUnit::~PortUnit()
{
    ReleasePort();
}

PortUnit::PortFactory PortUnit::DefaultFactory()
{
    return [](const std::string& selector, std::uint16_t base, std::string* error) {
        return portio::MakePort(selector, base, error);
    };
}

bool PortUnit::ClaimPort(const std::string& name)
{
    ReleasePort();
    m_lastError.clear();
    // Any name other than "LPT1" selects the second base.
    const std::uint16_t base = name == "LPT1" ? kLpt1Base : kLpt2Base;
    m_port = m_factory(Selector, base, &m_lastError);
    if (!m_port)
        return false;
    m_claimed = portio::ClaimPort(*m_port);
    if (!m_claimed)
        m_port.reset();
    return m_claimed;
}

void PortUnit::ReleasePort()
{
    if (m_port) {
        portio::ReleasePort(*m_port);
        m_port.reset();
    }
    m_claimed = false;
}

bool PortUnit::RegistersReachable(std::uint16_t base)
{
    // Only the direct selector is probed with a trial claim and release; every other selector
    // counts as reachable.
    if (portio::ResolveSelector(Selector, base) != "direct")
        return true;
    std::string error;
    auto probe = m_factory(Selector, base, &error);
    if (!probe)
        return false;
    const bool reachable = portio::ClaimPort(*probe);
    portio::ReleasePort(*probe);
    return reachable;
}

void PortUnit::StartTimer()
{
    TimerFrequency = m_counter.Frequency();
    TimerStart = m_counter.Counter();
}

double PortUnit::StopTimer()
{
    TimerStop = m_counter.Counter();
    if (TimerFrequency <= 0)
        return 0.0;
    // Ticks to microseconds: 5000 ticks at 10 MHz give 5000 / 10000000 * 1000000 = 500 us.
    return static_cast<double>(TimerStop - TimerStart) / static_cast<double>(TimerFrequency) * 1000000.0;
}

} // namespace pravex
