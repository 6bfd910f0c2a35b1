/*
 * Reads bytes from the port's data or status register into the analyzer's SampleBuffer, either
 * free-running or waiting for a trigger edge, and records the rate reached. Each routine without a
 * port argument visits the claimed port's variant once. A template with compile-time Status and
 * Edge flags then runs the loop with a delay functor chosen before it starts. Every capture
 * brackets its loop with realtime mode and the PortUnit timer, then derives SampleRate from the
 * reads counted over the elapsed time. Triggered captures also fill Work and State.RingStart.
 */
#pragma once

#include "AnalyzerPrompts.h"
#include "PortUnit.h"
#include "unit4all.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

namespace pravex {

/// Working values of the triggered routines, set at the start of each triggered capture.
struct TriggerWork
{
    // Both bytes carry the trigger line's bit, or every bit when the source is above 7; Triggered
    // applies only the low byte.
    std::uint16_t TriggerMask = 0xFFFF;
    // Reads counted by the last triggered capture, waiting reads included; SetRate divides this
    // count by the elapsed time.
    std::int64_t LoopCount = 0;
    // Reads allowed before giving up: the previous rate times TimeOut seconds, e.g. 100000
    // samples/s * 2 s = 200000.
    std::int64_t LoopLimit = 0;
    // Samples kept ahead of the trigger, PreTrigger percent of the buffer, e.g. 25 % of 1000 =
    // 250.
    std::int32_t PreCount = 0;
    // Samples after the trigger, so that pre, trigger and post fill the buffer: 1000 - 250 - 1 =
    // 749.
    std::int32_t PostCount = 0;
    // One-based position of the trigger sample, which equals the slot index just after it.
    std::int32_t TriggerPos = 0;
    bool TimedOut = false;
};

enum class TriggerEdge { Change, Fall, Rise };

/// The sampling engine: fills SampleBuffer from the port and measures the rate reached.
///
/// Each routine is a template over the port type so that the read inlines into a loop that calls
/// nothing; the routines without a port argument dispatch once over the claimed port.
class SampleUnit
{
public:
    SampleUnit(Analyzer& analyzer, PortUnit& port, AnalyzerPrompts& prompts)
        : m_analyzer(analyzer), m_port(port), m_prompts(prompts)
    {}

    void SetTriggerMask();

    void SampleData()
    {
        Dispatch([this](auto& p) { SampleData(p); });
    }
    void SampleDataProgress()
    {
        Dispatch([this](auto& p) { SampleDataProgress(p); });
    }
    void SampleStatus()
    {
        Dispatch([this](auto& p) { SampleStatus(p); });
    }
    void SampleStatusProgress()
    {
        Dispatch([this](auto& p) { SampleStatusProgress(p); });
    }
    void SampleDataChange()
    {
        Dispatch([this](auto& p) { SampleDataChange(p); });
    }
    void SampleDataFall()
    {
        Dispatch([this](auto& p) { SampleDataFall(p); });
    }
    void SampleDataRise()
    {
        Dispatch([this](auto& p) { SampleDataRise(p); });
    }
    void SampleStatusChange()
    {
        Dispatch([this](auto& p) { SampleStatusChange(p); });
    }
    void SampleStatusFall()
    {
        Dispatch([this](auto& p) { SampleStatusFall(p); });
    }
    void SampleStatusRise()
    {
        Dispatch([this](auto& p) { SampleStatusRise(p); });
    }

    template <class Port>
    void SampleData(Port& port)
    {
        FreeRunning<Port, false>(port);
    }
    template <class Port>
    void SampleStatus(Port& port)
    {
        FreeRunning<Port, true>(port);
    }
    template <class Port>
    void SampleDataProgress(Port& port)
    {
        WithProgress<Port, false>(port);
    }
    template <class Port>
    void SampleStatusProgress(Port& port)
    {
        WithProgress<Port, true>(port);
    }
    template <class Port>
    void SampleDataChange(Port& port)
    {
        Triggered<Port, false, TriggerEdge::Change>(port);
    }
    template <class Port>
    void SampleDataFall(Port& port)
    {
        Triggered<Port, false, TriggerEdge::Fall>(port);
    }
    template <class Port>
    void SampleDataRise(Port& port)
    {
        Triggered<Port, false, TriggerEdge::Rise>(port);
    }
    template <class Port>
    void SampleStatusChange(Port& port)
    {
        Triggered<Port, true, TriggerEdge::Change>(port);
    }
    template <class Port>
    void SampleStatusFall(Port& port)
    {
        Triggered<Port, true, TriggerEdge::Fall>(port);
    }
    template <class Port>
    void SampleStatusRise(Port& port)
    {
        Triggered<Port, true, TriggerEdge::Rise>(port);
    }

    TriggerWork Work;

private:
    struct NoDelay
    {
        void operator()() const {}
    };
    struct TurnDelay
    {
        // Empty turns spent before each read; only a SampleDelay above zero selects this functor.
        std::int32_t Turns;
        void operator()() const
        {
            // An empty counting loop; volatile keeps the compiler from dropping it.
            volatile std::int32_t d = Turns;
            while (d > 0) {
                d = d - 1;
            }
        }
    };

    template <class F>
    void Dispatch(F&& routine)
    {
        // With no claimed port nothing runs, and the buffer and rate stay as they were; std::visit
        // hands the routine the port's concrete type.
        if (portio::AnyPort* port = m_port.Port())
            std::visit(routine, *port);
    }

    /// Calls body(delay) with a delay functor chosen once, so that a zero delay costs nothing per sample.
    template <class Body>
    void WithDelay(Body&& body)
    {
        const std::int32_t turns = m_analyzer.Settings.SampleDelay;
        if (turns > 0)
            body(TurnDelay{turns});
        else
            body(NoDelay{});
    }

    std::size_t SampleCount() const
    {
        // A negative BufferSize counts as zero, and the vector's size caps the count so no loop
        // writes past it.
        const auto size = static_cast<std::size_t>(std::max(m_analyzer.Settings.BufferSize, 0));
        return std::min(size, m_analyzer.State.SampleBuffer.size());
    }

    std::uint16_t Address(bool status) const
    {
        return static_cast<std::uint16_t>(m_analyzer.Settings.PortBase + (status ? 1 : 0));
    }

    /// Samples per second from a count and the microseconds it took (at least one counter tick).
    void SetRate(std::int64_t samples, double elapsedUs);

    void ShowTimeOutNotice();

    template <class Port, bool Status>
    void FreeRunning(Port& port)
    {
        const std::size_t n = SampleCount();
        const std::uint16_t address = Address(Status);
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();
        // Realtime mode and the timer bracket only the read loop; the rate is computed after both
        // are stopped.
        m_port.SetRealtime(true);
        m_port.StartTimer();
        WithDelay([&](auto delay) {
            for (std::size_t i = 0; i < n; ++i) {
                delay();
                buffer[i] = port.ReadPortByte(address);
            }
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        SetRate(static_cast<std::int64_t>(n), e);
        if constexpr (Status) {
            // The loop stores the raw register; Busy gets its true level outside the timed part.
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] ^= 0x80;
        }
    }

    template <class Port, bool Status>
    void WithProgress(Port& port)
    {
        const std::size_t n = SampleCount();
        const std::uint16_t address = Address(Status);
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();
        int position = 0;
        m_prompts.ProgressChanged(true, position);
        // A quarter of the count between updates: 1000 samples give a step of 250 and updates of
        // 25, 50, 75 and 100. With fewer than three samples the step rounds to 0, and the guard
        // below then skips every update and the modulo by zero.
        const std::int64_t step = RoundHalfEven(static_cast<double>(n) * 0.25);
        m_port.SetRealtime(true);
        m_port.StartTimer();
        WithDelay([&](auto delay) {
            for (std::size_t i = 1; i <= n; ++i) {
                delay();
                std::uint8_t v = port.ReadPortByte(address);
                if constexpr (Status)
                    v ^= 0x80;
                buffer[i - 1] = v;
                if (step > 0 && static_cast<std::int64_t>(i) % step == 0) {
                    position += 25;
                    // The progress call runs inside the timed loop, so its cost lowers the
                    // measured rate.
                    m_prompts.ProgressChanged(true, position);
                }
            }
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        SetRate(static_cast<std::int64_t>(n), e);
        m_prompts.ProgressChanged(false, 0);
    }

    // With a single-line mask Fall means 1 to 0 and Rise 0 to 1; with all lines masked the whole
    // bytes are compared as numbers, so 0x05 followed by 0x04 counts as a fall.
    template <TriggerEdge Edge>
    static bool EdgeHolds(std::uint8_t previous, std::uint8_t current)
    {
        if constexpr (Edge == TriggerEdge::Change)
            return previous != current;
        else if constexpr (Edge == TriggerEdge::Fall)
            return previous > current;
        else
            return previous < current;
    }

    template <class Port, bool Status, TriggerEdge Edge>
    void Triggered(Port& port)
    {
        const std::size_t n = SampleCount();
        if (n == 0)
            return;
        auto& settings = m_analyzer.Settings;
        Work.LoopCount = 0;
        Work.TimedOut = false;
        SetTriggerMask();
        // Uses SampleRate as left by the previous capture or load; a zero rate gives a limit of 0,
        // and the wait then ends after one counted read.
        Work.LoopLimit = RoundHalfEven(m_analyzer.State.SampleRate * settings.TimeOut);
        Work.PreCount = RoundToInt32(settings.PreTrigger * 0.01 * static_cast<double>(n));
        Work.PostCount = static_cast<std::int32_t>(n) - Work.PreCount - 1;

        const std::uint16_t address = Address(Status);
        const auto mask = static_cast<std::uint8_t>(Work.TriggerMask & 0xFF);
        const std::int64_t limit = Work.LoopLimit;
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();
        const auto read = [&]() {
            std::uint8_t v = port.ReadPortByte(address);
            // Status readings have bit 7 flipped before masking, so edges on Busy are seen at its
            // true level.
            if constexpr (Status)
                v ^= 0x80;
            return v;
        };

        m_port.SetRealtime(true);
        m_port.StartTimer();
        std::int64_t loopCount = 0;
        std::size_t w = 0;
        bool fired = false;
        WithDelay([&](auto delay) {
            // This first reading only seeds the edge comparison; it is neither stored nor counted.
            std::uint8_t p = static_cast<std::uint8_t>(read() & mask);
            // Until the trigger: the ring is walked in runs that end at its end or where the
            // time-out falls, so the inner loop tests nothing but the edge.
            for (;;) {
                // Reads still allowed, keeping one back for the final counted read: with a limit
                // of 5 the loop stores four readings, then takes a fifth without storing it.
                const std::int64_t storable = limit - 1 - loopCount;
                if (storable <= 0) {
                    // This reading reaches the limit: it is counted but not stored.
                    delay();
                    (void)read();
                    ++loopCount;
                    return;
                }
                // A run stops at the ring's end or at the allowance, whichever comes first, so the
                // inner loop checks nothing but j < end and the edge.
                const std::size_t end =
                    w + static_cast<std::size_t>(std::min<std::int64_t>(storable, static_cast<std::int64_t>(n - w)));
                std::size_t j = w;
                while (j < end) {
                    delay();
                    const std::uint8_t v = read();
                    buffer[j++] = v;
                    const auto masked = static_cast<std::uint8_t>(v & mask);
                    if (EdgeHolds<Edge>(p, masked)) {
                        fired = true;
                        break;
                    }
                    p = masked;
                }
                loopCount += static_cast<std::int64_t>(j - w);
                w = j;
                if (fired)
                    break;
                // Wrap to slot 0 and keep overwriting the oldest samples until the trigger or the
                // limit.
                if (w == n)
                    w = 0;
            }
            // The trigger sample is in slot w - 1; PostCount samples follow it.
            Work.TriggerPos = static_cast<std::int32_t>(w);
            // A negative PostCount skips this loop entirely.
            std::int64_t remaining = Work.PostCount;
            while (remaining > 0) {
                if (w == n)
                    w = 0;
                const std::size_t chunk =
                    static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(n - w)));
                // Post-trigger reads skip both the edge test and the limit; they too wrap at the
                // ring's end.
                for (std::size_t j = w; j < w + chunk; ++j) {
                    delay();
                    buffer[j] = read();
                }
                w += chunk;
                loopCount += static_cast<std::int64_t>(chunk);
                remaining -= static_cast<std::int64_t>(chunk);
            }
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        Work.LoopCount = loopCount;
        if (!fired) {
            Work.TimedOut = true;
            ShowTimeOutNotice();
        } else {
            // Converts to the one-based first sample of the ring: a trigger in slot 99 of 1000
            // gives TriggerPos 100, minus 250 is -150, which wraps to 850.
            std::int64_t ringStart = static_cast<std::int64_t>(Work.TriggerPos) - Work.PreCount;
            if (ringStart < 1)
                ringStart += static_cast<std::int64_t>(n);
            m_analyzer.State.RingStart = static_cast<std::int32_t>(ringStart);
        }
        // Every counted read, waiting ones included, enters the rate, whether the capture timed
        // out or not.
        SetRate(loopCount, e);
    }

    Analyzer& m_analyzer;
    PortUnit& m_port;
    AnalyzerPrompts& m_prompts;
};

} // namespace pravex
