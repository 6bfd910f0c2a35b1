#pragma once

#include <portio/PortAddress.h>

#include <cstdint>
#include <functional>
#include <string>

namespace portio {

/// A parallel port with a live signal scene, so that a user without hardware sees real waveforms.
///
/// It answers at the three standard bases (data = base, status = base + 1, control = base + 2);
/// every other address, base + 0x402 included (no extended control register), reads 0xFF.
/// Data reads return the scene's eight data lines whatever the direction bit says, because the
/// simulated device drives them. Status reads return the five status lines in bits 3..7 with
/// the Busy line (bit 7) inverted, as the register of real hardware shows it; the unused bits
/// 0..2 read 1. Control writes are kept and read back; data writes are ignored.
///
/// The scene runs in real time, yet a read does not look at a clock: each read counts down a
/// budget of reads. When it runs out, at the next scene change, the port advances its own time
/// by the reads done times the measured time per read; about every 4 us of reads it also
/// re-anchors that time to the clock and measures the time per read again. So a read costs a
/// decrement and a compare, and a capture timed with a steady clock sees the scene's
/// frequencies. Time never runs backwards; after a pause in reading it jumps forward, as the
/// lines of a real port go on changing while nobody looks.
///
/// Paced mode (SetReadPeriodNs() > 0) makes every read take that long in real time, as a read of
/// real hardware does: each read waits on the clock for its slot (the previous slot plus the
/// period) and shows the scene at the time it got. A reader that fell behind by more than
/// kPauseNs starts a fresh schedule from now rather than getting a burst of quick reads.
/// The inline read is the same in both modes: paced mode only keeps the countdown at one read.
class SimulatedPort
{
public:
    /// Monotonic time in nanoseconds (any origin). Called only when the port re-anchors, and on
    /// every read when paced.
    using Clock = std::function<std::int64_t()>;

    /// The lines at one moment of the scene.
    struct Scene
    {
        std::uint8_t data = 0;        ///< d0..d7
        std::uint8_t statusLines = 0; ///< line levels in bits 3..7 (Err, Sel, PE, ACK, Busy), not inverted
        std::int64_t nextChange = 0;  ///< scene time (ns) of the next possible change, > the time asked
    };

    // The scene. Times are nanoseconds of scene time; the square waves start low at time 0 and
    // each PWM period starts high.
    static constexpr std::int64_t kHeartbeatHalfPeriodNs = 250'000'000; ///< d0, Err: 2 Hz square
    static constexpr std::int64_t kUartBaud = 9600;                     ///< d1, Sel: 8N1, LSB first, idle high
    static constexpr std::int64_t kPwmPeriodNs = 200'000;               ///< d2, ACK: 5 kHz, duty 10..90 %
    static constexpr std::int64_t kClockHalfPeriodNs = 500'000;         ///< d3, Busy: 1 kHz square
    static constexpr std::int64_t kFastClockHalfPeriodNs = 50'000;      ///< d4, PE: 10 kHz square
    static constexpr std::int64_t kCounterStepNs = 1'000'000;           ///< d5..d7: 3-bit count of d3's falls
    static constexpr int kUartIdleFrames = 2;                           ///< idle frame times after each text
    static constexpr const char* kUartText = "Hello from the simulated port!\r\n";

    /// How long a read of a real port takes (ISA/LPC bus): the period that makes the simulated
    /// port as slow as hardware.
    static constexpr std::int64_t kBusReadNs = 1000;
    /// Paced reads accepted, in ns a read.
    static constexpr std::int64_t kMinReadPeriodNs = 1;
    static constexpr std::int64_t kMaxReadPeriodNs = 1'000'000;
    /// A paced reader this far behind its schedule has paused; a smaller lag is caught up.
    static constexpr std::int64_t kPauseNs = 20'000;

    static constexpr std::uint8_t kInitialControl = 0x0C;
    static constexpr std::uint8_t kUnusedStatusBits = 0x07;

    /// A port on the steady clock whose scene starts now.
    SimulatedPort();
    /// A port on the steady clock whose scene starts at `startNs` (>= 0) now.
    explicit SimulatedPort(std::int64_t startNs);
    /// A port on an injected clock (tests); scene time = startNs + (clock() - clock() at construction).
    explicit SimulatedPort(Clock clock, std::int64_t startNs = 0);

    SimulatedPort(SimulatedPort&&) noexcept = default;
    SimulatedPort& operator=(SimulatedPort&&) noexcept = default;
    SimulatedPort(const SimulatedPort&) = default;
    SimulatedPort& operator=(const SimulatedPort&) = default;

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
        if (--m_countdown == 0) [[unlikely]] {
            Advance();
        }
        switch (StandardRegister(address)) {
        case Register::Data:
            return m_data;
        case Register::Status:
            return m_status;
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

    /// Always succeeds; re-anchors the scene to the clock so a capture starts on time (and, when
    /// paced, starts a fresh schedule of read slots).
    bool Claim();
    void Release() {}
    /// "simulated port", or "simulated port, N ns a read" when paced.
    std::string Describe() const;

    /// Makes every read take `ns` nanoseconds of real time (clamped to kMaxReadPeriodNs);
    /// 0 or less gives the free-running port.
    void SetReadPeriodNs(std::int64_t ns);
    std::int64_t readPeriodNs() const { return m_readPeriodNs; }

    /// The scene at a time; the port's registers show it at the port's own time.
    static Scene SceneAt(std::int64_t ns);
    /// The status register for given line levels: Busy inverted, unused bits high.
    static constexpr std::uint8_t StatusRegister(std::uint8_t lines)
    {
        return static_cast<std::uint8_t>(((lines ^ 0x80u) & 0xF8u) | kUnusedStatusBits);
    }

    /// The port's current scene time (ns), as of its last read.
    std::int64_t now() const;
    /// Measured nanoseconds per read used between anchors.
    double nsPerRead() const { return m_nsPerRead; }

private:
    void Advance();
    void AdvancePaced();
    void Anchor();
    std::int64_t ClockNow() const;

    Clock m_clock;                  // empty: std::chrono::steady_clock
    std::int64_t m_clockOrigin = 0; // clock value at scene time m_startNs
    std::int64_t m_startNs = 0;
    double m_virtual = 0;           // scene time (ns) of the latest read
    double m_nsPerRead = 1.0;       // estimate, refreshed at each anchor
    std::int64_t m_anchorClock = 0; // scene time read from the clock at the last anchor
    std::uint32_t m_countdown = 1;  // reads left until Advance()
    std::uint32_t m_batch = 1;      // reads the current countdown started with
    std::uint32_t m_readsSinceAnchor = 0;
    std::uint32_t m_readsPerAnchor = 1;
    std::int64_t m_nextChange = 0;
    std::int64_t m_readPeriodNs = 0; // 0: free-running
    std::int64_t m_slot = 0;         // paced: clock value of the latest read's slot
    std::uint8_t m_data = 0;
    std::uint8_t m_status = StatusRegister(0);
    std::uint8_t m_control = kInitialControl;
};

} // namespace portio
