#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/PortUnit.h>
#include <pravex/unit4all.h>
#include <pravex/ViewListener.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace pravex {

/// Working values of the triggered routines, set at the start of each triggered capture.
struct TriggerWork
{
    std::uint16_t TriggerMask = 0xFFFF;
    std::int64_t LoopCount = 0;
    std::int64_t LoopLimit = 0;
    std::int32_t PreCount = 0;
    std::int32_t PostCount = 0;
    std::int32_t TriggerPos = 0;
    bool TimedOut = false;
};

enum class TriggerEdge { Change, Fall, Rise };

/// Reads between two looks at the stop flag: often enough to stop within a millisecond even with the
/// longest delay, rarely enough that the sampling loops do not slow down.
inline constexpr std::size_t kStopCheckReads = 4096;

/// How the last run ended: stopped or not, and what it left in the buffer.
struct RunEnd
{
    bool Stopped = false;
    /// Samples stored, counting every pass over the ring.
    std::int64_t Stored = 0;
    /// 0-based slot the next sample would have gone to (the oldest one once the ring was filled).
    std::size_t NextSlot = 0;
};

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
    RunEnd End;
    /// Told of the progress bar's moves; may be null.
    ViewListener* Listener = nullptr;
    /// Looked at every kStopCheckReads reads: true ends the run there. May be null.
    const std::atomic<bool>* StopFlag = nullptr;

private:
    struct NoDelay
    {
        void operator()() const {}
    };
    struct TurnDelay
    {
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

    bool StopRequested() const { return StopFlag != nullptr && StopFlag->load(std::memory_order_relaxed); }

    /// Runs loop(from, to) over [at, to) in pieces of kStopCheckReads with a look at the stop flag between
    /// them; `at` is left where the run ended. False when it was stopped.
    template <class Loop>
    bool InPieces(std::size_t& at, std::size_t to, Loop&& loop)
    {
        while (at < to) {
            const std::size_t next = at + std::min(kStopCheckReads, to - at);
            loop(at, next);
            at = next;
            if (at < to && StopRequested())
                return false;
        }
        return true;
    }

    void Progress(bool visible, int position)
    {
        if (Listener)
            Listener->ProgressChanged(visible, position);
    }

    template <class F>
    void Dispatch(F&& routine)
    {
        if (portio::AnyPort* port = m_port.Port())
            std::visit(routine, *port);
    }

    /// Calls body(delay, address) with a delay functor and the register address chosen once: a zero
    /// delay then costs nothing per sample, and the standard bases are compile-time constants, so
    /// that the port's address decoding folds away.
    template <bool Status, class Body>
    void WithLoopConstants(Body&& body)
    {
        constexpr std::uint16_t offset = Status ? 1 : 0;
        const std::uint16_t base = m_analyzer.Settings.PortBase;
        const auto withAddress = [&](auto delay) {
            if (base == kLpt1Base)
                body(delay, std::integral_constant<std::uint16_t, kLpt1Base + offset>{});
            else if (base == kLpt2Base)
                body(delay, std::integral_constant<std::uint16_t, kLpt2Base + offset>{});
            else
                body(delay, static_cast<std::uint16_t>(base + offset));
        };
        const std::int32_t turns = m_analyzer.Settings.SampleDelay;
        if (turns > 0)
            withAddress(TurnDelay{turns});
        else
            withAddress(NoDelay{});
    }

    std::size_t SampleCount() const
    {
        const auto size = static_cast<std::size_t>(std::max(m_analyzer.Settings.BufferSize, 0));
        return std::min(size, m_analyzer.State.SampleBuffer.size());
    }

    /// Samples per second from a count and the microseconds it took (at least one counter tick).
    void SetRate(std::int64_t samples, double elapsedUs);

    void ShowTimeOutNotice();

    template <bool Status, class Port, class Address>
    static std::uint8_t ReadSample(Port& port, Address address)
    {
        std::uint8_t v = port.ReadPortByte(address);
        if constexpr (Status)
            v ^= 0x80;
        return v;
    }

    // The loops take everything by value, and the buffer as a restricted pointer: a byte store may
    // otherwise alias any object, so the port's state would be reloaded after every sample. Each
    // loop is one call per capture with the port's read forced inline (flatten), whatever the
    // compiler's inlining budget says about the many variants.
    template <class Port, class Delay, class Address>
    [[gnu::noinline, gnu::flatten]] static void FillLoop(Port& port, Delay delay, std::uint8_t* __restrict buffer,
                                                         std::size_t n, Address address)
    {
        for (std::size_t i = 0; i < n; ++i) {
            delay();
            buffer[i] = port.ReadPortByte(address);
        }
    }

    static void InvertBusy(std::uint8_t* buffer, std::size_t n);

    template <class Port, bool Status>
    void FreeRunning(Port& port)
    {
        const std::size_t n = SampleCount();
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();
        std::size_t done = 0;
        bool finished = true;
        m_port.SetRealtime(true);
        m_port.StartTimer();
        WithLoopConstants<Status>([&](auto delay, auto address) {
            finished = InPieces(done, n, [&](std::size_t from, std::size_t to) {
                FillLoop(port, delay, buffer + from, to - from, address);
            });
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        End = {!finished, static_cast<std::int64_t>(done), n == 0 ? 0 : done % n};
        SetRate(static_cast<std::int64_t>(done), e);
        if constexpr (Status) {
            // The loop stores the raw register; Busy gets its true level outside the timed part.
            InvertBusy(buffer, done);
        }
    }

    /// Samples positions [from, to) and reports each quarter; the progress routines' loop.
    template <class Port, bool Status, class Delay, class Address>
    [[gnu::noinline, gnu::flatten]] static void ProgressLoop(Port& port, Delay delay, std::uint8_t* __restrict buffer,
                                                             std::size_t from, std::size_t to, Address address)
    {
        for (std::size_t i = from; i < to; ++i) {
            delay();
            buffer[i] = ReadSample<Status>(port, address);
        }
    }

    template <class Port, bool Status>
    void WithProgress(Port& port)
    {
        const std::size_t n = SampleCount();
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();
        int position = 0;
        Progress(true, position);
        const auto step =
            static_cast<std::size_t>(std::max<std::int64_t>(RoundHalfEven(static_cast<double>(n) * 0.25), 0));
        std::size_t done = 0;
        bool finished = true;
        m_port.SetRealtime(true);
        m_port.StartTimer();
        WithLoopConstants<Status>([&](auto delay, auto address) {
            const auto loop = [&](std::size_t from, std::size_t to) {
                ProgressLoop<Port, Status>(port, delay, buffer, from, to, address);
            };
            if (step == 0) {
                finished = InPieces(done, n, loop);
                return;
            }
            // The bar moves by 25 at every multiple of the step (1-based positions).
            while (done < n) {
                const std::size_t next = std::min(n, (done / step + 1) * step);
                if (!InPieces(done, next, loop) || (done < n && StopRequested())) {
                    finished = false;
                    return;
                }
                if (done % step == 0) {
                    // A step rounded down fits five times into some sizes (10: step 2).
                    position = std::min(position + 25, 100);
                    Progress(true, position);
                }
            }
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        End = {!finished, static_cast<std::int64_t>(done), n == 0 ? 0 : done % n};
        SetRate(static_cast<std::int64_t>(done), e);
        Progress(false, 0);
    }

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

    struct EdgeScan
    {
        std::size_t End; // one past the last slot written
        bool Fired;
        std::uint8_t Previous;
    };

    /// Stores samples into [from, to) until the edge test holds; the triggered routines' inner loop.
    template <class Port, bool Status, TriggerEdge Edge, class Delay, class Address>
    [[gnu::noinline, gnu::flatten]] static EdgeScan
    ScanForEdge(Port& port, Delay delay, std::uint8_t* __restrict buffer, std::size_t from, std::size_t to,
                Address address, std::uint8_t mask, std::uint8_t previous)
    {
        for (std::size_t j = from; j < to; ++j) {
            delay();
            const std::uint8_t v = ReadSample<Status>(port, address);
            buffer[j] = v;
            const auto masked = static_cast<std::uint8_t>(v & mask);
            if (EdgeHolds<Edge>(previous, masked))
                return {j + 1, true, masked};
            previous = masked;
        }
        return {to, false, previous};
    }

    template <class Port, bool Status, class Delay, class Address>
    [[gnu::noinline, gnu::flatten]] static void StoreRun(Port& port, Delay delay, std::uint8_t* __restrict buffer,
                                                         std::size_t from, std::size_t to, Address address)
    {
        for (std::size_t j = from; j < to; ++j) {
            delay();
            buffer[j] = ReadSample<Status>(port, address);
        }
    }

    template <class Port, bool Status, TriggerEdge Edge>
    void Triggered(Port& port)
    {
        const std::size_t n = SampleCount();
        End = {};
        if (n == 0)
            return;
        auto& settings = m_analyzer.Settings;
        Work.LoopCount = 0;
        Work.TimedOut = false;
        SetTriggerMask();
        Work.LoopLimit = RoundHalfEven(m_analyzer.State.SampleRate * settings.TimeOut);
        Work.PreCount = RoundToInt32(settings.PreTrigger * 0.01 * static_cast<double>(n));
        Work.PostCount = static_cast<std::int32_t>(n) - Work.PreCount - 1;

        const auto mask = static_cast<std::uint8_t>(Work.TriggerMask & 0xFF);
        const std::int64_t limit = Work.LoopLimit;
        const std::int64_t postCount = Work.PostCount;
        std::uint8_t* const buffer = m_analyzer.State.SampleBuffer.data();

        m_port.SetRealtime(true);
        m_port.StartTimer();
        std::int64_t loopCount = 0;
        std::size_t w = 0;
        bool fired = false;
        bool stopped = false;
        WithLoopConstants<Status>([&](auto delay, auto address) {
            std::uint8_t p = static_cast<std::uint8_t>(ReadSample<Status>(port, address) & mask);
            // Until the trigger: the ring is walked in runs that end at its end or where the
            // time-out falls, so the inner loop tests nothing but the edge.
            for (;;) {
                // Compared before subtracting: a saturated negative limit must not wrap round.
                if (loopCount + 1 >= limit) {
                    // This reading reaches the limit: it is counted but not stored.
                    delay();
                    (void)ReadSample<Status>(port, address);
                    ++loopCount;
                    return;
                }
                const std::int64_t storable = limit - 1 - loopCount;
                const std::size_t end = w + static_cast<std::size_t>(std::min<std::int64_t>(
                                                storable, static_cast<std::int64_t>(std::min(n - w, kStopCheckReads))));
                const EdgeScan scan = ScanForEdge<Port, Status, Edge>(port, delay, buffer, w, end, address, mask, p);
                loopCount += static_cast<std::int64_t>(scan.End - w);
                w = scan.End;
                p = scan.Previous;
                if (scan.Fired) {
                    fired = true;
                    break;
                }
                if (w == n)
                    w = 0;
                if (StopRequested()) {
                    stopped = true;
                    return;
                }
            }
            // The trigger sample is in slot w - 1; PostCount samples follow it.
            Work.TriggerPos = static_cast<std::int32_t>(w);
            std::int64_t remaining = postCount;
            while (remaining > 0) {
                if (w == n)
                    w = 0;
                const auto chunk = static_cast<std::size_t>(
                    std::min<std::int64_t>(remaining, static_cast<std::int64_t>(std::min(n - w, kStopCheckReads))));
                StoreRun<Port, Status>(port, delay, buffer, w, w + chunk, address);
                w += chunk;
                loopCount += static_cast<std::int64_t>(chunk);
                remaining -= static_cast<std::int64_t>(chunk);
                if (remaining > 0 && StopRequested()) {
                    stopped = true;
                    return;
                }
            }
        });
        const double e = m_port.StopTimer();
        m_port.SetRealtime(false);
        Work.LoopCount = loopCount;
        End = {stopped, loopCount, w % n};
        if (stopped) {
            // Nothing but the ring as it stands: the caller decides whether it is kept.
        } else if (!fired) {
            Work.TimedOut = true;
            ShowTimeOutNotice();
        } else {
            std::int64_t ringStart = static_cast<std::int64_t>(Work.TriggerPos) - Work.PreCount;
            if (ringStart < 1)
                ringStart += static_cast<std::int64_t>(n);
            m_analyzer.State.RingStart = static_cast<std::int32_t>(ringStart);
        }
        SetRate(loopCount, e);
    }

    Analyzer& m_analyzer;
    PortUnit& m_port;
    AnalyzerPrompts& m_prompts;
};

} // namespace pravex
