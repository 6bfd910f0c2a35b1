#pragma once

#include <portio/AnyPort.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pravex {

/// The high-resolution counter: ticks and ticks per second.
class PerformanceCounter
{
public:
    virtual ~PerformanceCounter() = default;
    virtual std::int64_t Frequency() = 0;
    virtual std::int64_t Counter() = 0;
};

/// The counter of this machine: std::chrono::steady_clock in nanoseconds.
class SteadyCounter : public PerformanceCounter
{
public:
    std::int64_t Frequency() override { return 1'000'000'000; }
    std::int64_t Counter() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

/// The analyzer's platform operations: the port claim, the priority and the counter. All port
/// access, timing and priority changes of the analyzer pass through here.
class PortUnit
{
public:
    /// Builds the (unclaimed) port for a selector and base; nullopt with a reason in *error.
    using PortFactory = std::function<std::optional<portio::AnyPort>(const std::string& selector, std::uint16_t base,
                                                                     std::string* error)>;

    explicit PortUnit(PerformanceCounter& counter, std::function<void(bool)> setRealtime = portio::SetRealtime,
                      PortFactory factory = DefaultFactory());
    ~PortUnit();
    PortUnit(const PortUnit&) = delete;
    PortUnit& operator=(const PortUnit&) = delete;

    static PortFactory DefaultFactory();

    /// Backend selector used by the next claim ("auto", "sim", "script:FILE", "ppdev[:DEVICE]", "direct").
    std::string Selector = "auto";

    /// Builds the port for "LPT1" (exactly) or else LPT2 and claims it; true when its registers can be used.
    bool ClaimPort(const std::string& name);
    /// Gives the claim back (nothing happens without one).
    void ReleasePort();
    /// The claimed port, or nullptr.
    portio::AnyPort* Port() { return m_claimed ? &*m_port : nullptr; }
    /// Why the last claim failed (empty when the device simply refused).
    const std::string& LastError() const { return m_lastError; }

    /// Whether the chosen backend can reach the registers at all from this process. Only a direct
    /// register backend can fail here (no I/O permission); every other backend claims later.
    bool RegistersReachable(std::uint16_t base);

    void SetRealtime(bool on) { m_setRealtime(on); }
    void StartTimer();
    /// Microseconds since StartTimer.
    double StopTimer();

    std::int64_t TimerFrequency = 0;
    std::int64_t TimerStart = 0;
    std::int64_t TimerStop = 0;

private:
    PerformanceCounter& m_counter;
    std::function<void(bool)> m_setRealtime;
    PortFactory m_factory;
    std::optional<portio::AnyPort> m_port;
    bool m_claimed = false;
    std::string m_lastError;
};

/// Prepares a claimed port for input on its data lines and checks that it can deliver it: an ECP
/// port is switched to EPP mode, the direction bit is set, and two test patterns are written.
/// True when the direction bit reads back set or the data register answered both patterns.
template <class Port>
bool PrepareDataLines(Port& port, std::uint16_t base)
{
    const auto data = base;
    const auto control = static_cast<std::uint16_t>(base + 2);
    const auto ecr = static_cast<std::uint16_t>(base + 0x402);

    // 0x34 selects an ECP port's bidirectional mode and 0x94 its EPP mode; 0x35 is 0x34 with the
    // FIFO-empty bit, the answer of a real extended control register. A port without that
    // register reads otherwise and is left alone.
    if ((port.ReadPortByte(ecr) & 0x03) == 0x01) {
        port.WritePortByte(ecr, 0x34);
        if (port.ReadPortByte(ecr) == 0x35)
            port.WritePortByte(ecr, 0x94);
    }
    port.WritePortByte(control, static_cast<std::uint8_t>(port.ReadPortByte(control) | 0x20));
    port.WritePortByte(data, 0x1A);
    const std::uint8_t first = port.ReadPortByte(data);
    port.WritePortByte(data, 0xB4);
    const std::uint8_t second = port.ReadPortByte(data);
    const bool directionSet = (port.ReadPortByte(control) & 0x20) != 0;
    return directionSet || (first == 0x1A && second == 0xB4);
}

} // namespace pravex
