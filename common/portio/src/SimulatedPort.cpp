#include <portio/SimulatedPort.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace portio {
namespace {

// Re-anchor to the clock after about this much time worth of reads. The clock costs some tens of
// nanoseconds, about 1 % of a fast read loop at this interval; in return the scene stays within
// a fraction of a microsecond of real time, and a reader that paused sees the scene from before
// its pause for at most this long.
constexpr double kAnchorIntervalNs = 4000.0;
constexpr std::uint32_t kMaxReadsPerAnchor = 1u << 16;
// The first anchors after a pause measure mostly the clock's own cost; growing the batch by at
// most this factor keeps that error from running the scene ahead of real time.
constexpr std::uint32_t kMaxAnchorGrowth = 8;
constexpr double kMinNsPerRead = 0.01;

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

struct Builder
{
    std::int64_t t;
    std::int64_t next = std::numeric_limits<std::int64_t>::max();

    void Until(std::int64_t when) { next = std::min(next, when); }

    // A square wave that starts low at time 0.
    unsigned Square(std::int64_t halfPeriod)
    {
        const std::int64_t q = t / halfPeriod;
        Until((q + 1) * halfPeriod);
        return static_cast<unsigned>(q & 1);
    }

    unsigned Counter(std::int64_t step, unsigned modulo)
    {
        const std::int64_t q = t / step;
        Until((q + 1) * step);
        return static_cast<unsigned>(q % modulo);
    }

    // PWM that starts each period high; the duty steps through 10, 20, ... 90 % period by period.
    unsigned Pwm(std::int64_t period)
    {
        const std::int64_t n = t / period;
        const std::int64_t phase = t % period;
        const std::int64_t high = period * (10 + 10 * (n % 9)) / 100;
        if (phase < high) {
            Until(n * period + high);
            return 1;
        }
        Until((n + 1) * period);
        return 0;
    }

    // 8N1 frames of the text, LSB first, with a few idle (high) frame times between repeats.
    unsigned Uart(std::int64_t baud, const char* text, int idleFrames)
    {
        const std::int64_t seconds = t / kNsPerSecond;
        const std::int64_t rest = t % kNsPerSecond;
        const std::int64_t bit = seconds * baud + rest * baud / kNsPerSecond;
        // Bit b starts at ceil(b * 1e9 / baud).
        const std::int64_t nextBit = bit + 1;
        const std::int64_t nextSeconds = nextBit / baud;
        const std::int64_t nextRest = nextBit % baud;
        Until(nextSeconds * kNsPerSecond + (nextRest * kNsPerSecond + baud - 1) / baud);

        const auto length = static_cast<std::int64_t>(std::strlen(text));
        const std::int64_t frame = bit / 10;
        const std::int64_t inFrame = bit % 10;
        // The idle frames come first, so that a receiver starting at time 0 finds the first start bit.
        const std::int64_t index = frame % (length + idleFrames) - idleFrames;
        if (index < 0 || inFrame == 9) {
            return 1; // idle or stop bit
        }
        if (inFrame == 0) {
            return 0; // start bit
        }
        return (static_cast<unsigned char>(text[index]) >> (inFrame - 1)) & 1u;
    }
};

} // namespace

SimulatedPort::SimulatedPort() : SimulatedPort(Clock{}, 0) {}

SimulatedPort::SimulatedPort(std::int64_t startNs) : SimulatedPort(Clock{}, startNs) {}

SimulatedPort::SimulatedPort(Clock clock, std::int64_t startNs)
    : m_clock(std::move(clock)), m_startNs(std::max<std::int64_t>(startNs, 0))
{
    m_clockOrigin = ClockNow();
    m_virtual = static_cast<double>(m_startNs);
    Claim();
}

std::int64_t SimulatedPort::ClockNow() const
{
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SimulatedPort::now() const
{
    return static_cast<std::int64_t>(m_virtual);
}

std::string SimulatedPort::Describe() const
{
    if (m_readPeriodNs > 0) {
        return "simulated port, " + std::to_string(m_readPeriodNs) + " ns a read";
    }
    return "simulated port";
}

void SimulatedPort::SetReadPeriodNs(std::int64_t ns)
{
    m_readPeriodNs = std::clamp<std::int64_t>(ns, 0, kMaxReadPeriodNs);
    Claim();
}

bool SimulatedPort::Claim()
{
    const std::int64_t clock = ClockNow();
    m_slot = clock;
    const std::int64_t real = clock - m_clockOrigin + m_startNs;
    m_virtual = std::max(m_virtual, static_cast<double>(real));
    m_anchorClock = real;
    m_readsSinceAnchor = 0;
    m_readsPerAnchor = 1;
    const Scene scene = SceneAt(now());
    m_data = scene.data;
    m_status = StatusRegister(scene.statusLines);
    m_nextChange = scene.nextChange;
    m_countdown = m_batch = 1;
    return true;
}

void SimulatedPort::Anchor()
{
    const std::int64_t real = ClockNow() - m_clockOrigin + m_startNs;
    const double elapsed = static_cast<double>(real - m_anchorClock);
    const double measured = std::max(elapsed / std::max<std::uint32_t>(m_readsSinceAnchor, 1), kMinNsPerRead);

    // The clock is the truth, but the scene already shown must not run backwards. The estimate
    // is not added first: after a pause it holds the pause and would run the scene ahead.
    const double realNs = static_cast<double>(real);
    m_virtual = std::max(m_virtual, realNs);

    const double wanted = std::clamp(kAnchorIntervalNs / measured, 1.0, static_cast<double>(kMaxReadsPerAnchor));
    const auto grown = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(m_readsPerAnchor) * kMaxAnchorGrowth, kMaxReadsPerAnchor));
    m_readsPerAnchor = std::min(static_cast<std::uint32_t>(wanted), grown);

    // Ahead of the clock: slow down so that the lead is gone by the next anchor.
    const double lead = m_virtual - realNs;
    m_nsPerRead = std::max(measured - lead / m_readsPerAnchor, measured / 2);

    m_anchorClock = real;
    m_readsSinceAnchor = 0;
}

void SimulatedPort::AdvancePaced()
{
    std::int64_t clock = ClockNow();
    std::int64_t slot = m_slot + m_readPeriodNs;
    if (clock - slot > kPauseNs) {
        // The reader paused: a new schedule from now, not a burst of reads to catch up.
        slot = clock + m_readPeriodNs;
    }
    while (clock < slot) {
        clock = ClockNow();
    }
    m_slot = slot;

    // The read shows the scene at the moment it completes.
    m_virtual = std::max(m_virtual, static_cast<double>(clock - m_clockOrigin + m_startNs));
    const std::int64_t t = now();
    if (t >= m_nextChange) {
        const Scene scene = SceneAt(t);
        m_data = scene.data;
        m_status = StatusRegister(scene.statusLines);
        m_nextChange = scene.nextChange;
    }
    m_countdown = m_batch = 1;
}

void SimulatedPort::Advance()
{
    if (m_readPeriodNs > 0) {
        AdvancePaced();
        return;
    }
    m_readsSinceAnchor += m_batch;
    if (m_readsSinceAnchor >= m_readsPerAnchor) {
        Anchor();
    } else {
        m_virtual += m_batch * m_nsPerRead;
    }

    const std::int64_t t = now();
    if (t >= m_nextChange || m_readsSinceAnchor == 0) {
        const Scene scene = SceneAt(t);
        m_data = scene.data;
        m_status = StatusRegister(scene.statusLines);
        m_nextChange = scene.nextChange;
    }

    // Reads until the next change is due, but no further than the next anchor.
    const double untilChange = std::ceil((static_cast<double>(m_nextChange) - m_virtual) / m_nsPerRead);
    const std::uint32_t untilAnchor = m_readsPerAnchor - m_readsSinceAnchor;
    m_batch = static_cast<std::uint32_t>(std::clamp(untilChange, 1.0, static_cast<double>(untilAnchor)));
    m_countdown = m_batch;
}

SimulatedPort::Scene SimulatedPort::SceneAt(std::int64_t ns)
{
    Builder b{std::max<std::int64_t>(ns, 0)};
    const unsigned clock = b.Square(kClockHalfPeriodNs);
    const unsigned uart = b.Uart(kUartBaud, kUartText, kUartIdleFrames);
    const unsigned pwm = b.Pwm(kPwmPeriodNs);
    const unsigned heartbeat = b.Square(kHeartbeatHalfPeriodNs);
    const unsigned fastClock = b.Square(kFastClockHalfPeriodNs);
    const unsigned counter = b.Counter(kCounterStepNs, 8);

    Scene scene;
    scene.data =
        static_cast<std::uint8_t>(heartbeat | uart << 1 | pwm << 2 | clock << 3 | fastClock << 4 | counter << 5);
    scene.statusLines = static_cast<std::uint8_t>(heartbeat << 3 | uart << 4 | fastClock << 5 | pwm << 6 | clock << 7);
    scene.nextChange = b.next;
    return scene;
}

} // namespace portio
