#pragma once

#include <rastrel/Interrupts.h>
#include <rastrel/TracerState.h>
#include <rastrel/WallClock.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace rastrel {

/// Reads a decimal number the way the settings fields are read: leading blanks skipped, an
/// optional sign, then digits up to the first other character. No leading number gives 0;
/// values beyond the 32-bit range saturate.
std::int32_t ParseLeadingInt(std::string_view text);

/// Scans the port field's text as one hexadecimal number (blanks, optional 0x/0X, hex digits up
/// to the first other character) into `state.inputPort`, cut to 16 bits. Text without a number
/// leaves the address as it was. Called on every change of the field.
void ParseInputPort(std::string_view text, TracerState& state);

/// The settings of one capture, read from the texts of the settings fields.
struct SampleSettings
{
    std::int32_t delay = 0;       ///< D: checks the trigger channel must stay unchanged
    std::int32_t period = 0;      ///< P: discarded reads after every stored sample
    std::uint8_t triggerMask = 1; ///< one bit: the trigger channel
};

/// Works out D, P and the trigger mask from the field texts; the channel is clamped to 1..8.
SampleSettings ReadSampleSettings(std::string_view delayText, std::string_view rateText, std::string_view channelText);

/// Polls of the trigger wait before it gives up.
constexpr std::int32_t PollLimit(std::int32_t period)
{
    return period != 0 ? 5'000'000 / period : 5'000'000;
}

/// The control-register write that turns a bidirectional data port into an input: done when the
/// program starts and again by every capture, for the address then in effect.
template <class Port>
void PortSetUp(Port& port, std::uint16_t inputPort)
{
    port.WritePortByte(static_cast<std::uint16_t>(inputPort + 2), 0x20);
}

template <class Port>
void PortSetUp(Port& port, const TracerState& state)
{
    PortSetUp(port, state.inputPort);
}

/// Gives the control register back its idle value when the window goes.
template <class Port>
void PortRelease(Port& port, const TracerState& state)
{
    port.WritePortByte(static_cast<std::uint16_t>(state.inputPort + 2), 0);
}

/// A capture that nobody stops.
struct NeverStop
{
    constexpr bool operator()() const { return false; }
};

/// Reads between two looks at the stop request in the quiet phase and the trigger wait: often
/// enough to answer within milliseconds on a real port, rare enough to cost nothing.
inline constexpr std::int64_t StopCheckReads = 4096;

/// The capture without the button: control-register write, quiet phase, trigger wait, then
/// 32767 samples spaced by 1 + P reads into `out`. `stop` is asked every StopCheckReads reads of
/// the quiet phase and the trigger wait; when it answers true the capture ends there, `out` is
/// left as it was and the result is false. The capture proper is never interrupted: its loop
/// stays as lean as the port's pace demands. Touches nothing but the port and `out`, so it may
/// run on a thread of its own.
template <class Port, class Stop = NeverStop>
bool CaptureTrace(Port& port, std::uint16_t address, std::int32_t D, std::int32_t P, std::uint8_t triggerMask,
                  bool win2000, InterruptControl& interrupts, TraceBufferType& out, Stop&& stop = {})
{
    const std::int32_t N = PollLimit(P);
    PortSetUp(port, address);

    const std::int32_t discarded = P > 0 ? P : 0;
    auto masked = [&] { return static_cast<std::uint8_t>(port.ReadPortByte(address) & triggerMask); };
    std::int64_t untilStopCheck = StopCheckReads;

    // Quiet phase: a change restarts the count from a fresh read.
    std::uint8_t h = masked();
    for (std::int32_t count = 0; count < D;) {
        ++count;
        for (std::int32_t r = 0; r < discarded; ++r) {
            port.ReadPortByte(address);
        }
        if (masked() != h) {
            h = masked();
            count = 0;
        }
        untilStopCheck -= 1 + std::int64_t{discarded};
        if (untilStopCheck <= 0) {
            if (stop()) {
                return false;
            }
            untilStopCheck = StopCheckReads;
        }
    }

    // Trigger wait: at most N + 1 comparisons; a time-out is not reported.
    h = masked();
    for (std::int32_t k = 0;;) {
        if (masked() != h || k >= N) {
            break;
        }
        ++k;
        if (--untilStopCheck <= 0) {
            if (stop()) {
                return false;
            }
            untilStopCheck = StopCheckReads;
        }
    }

    if (!win2000) {
        interrupts.DisableInterrupts();
    }
    // Stored into a local buffer first: byte stores through a pointer into `out` could alias
    // the port's own fields, which would force the port to reload its state on every read. The
    // back-to-back case gets its own loop, as an empty inner loop keeps the compiler from holding
    // the port's state in registers.
    TraceBufferType captured;
    if (discarded == 0) {
        for (std::size_t i = 0; i < captured.size(); ++i) {
            captured[i] = port.ReadPortByte(address);
        }
    } else {
        for (std::size_t i = 0; i < captured.size(); ++i) {
            captured[i] = port.ReadPortByte(address);
            for (std::int32_t r = 0; r < discarded; ++r) {
                port.ReadPortByte(address);
            }
        }
    }
    if (!win2000) {
        interrupts.EnableInterrupts();
    }
    out = captured;
    return true;
}

/// One capture into `state.TraceBuffer` (see CaptureTrace), with the "Sample" button showing
/// "Sampling" and disabled meanwhile. `buttonChanged` is called after the button state changed
/// (so a window can show "Sampling" before it blocks). False when `stop` ended it early.
template <class Port, class Stop = NeverStop>
bool SampleTrace(Port& port, TracerState& state, std::int32_t D, std::int32_t P, std::uint8_t triggerMask, bool win2000,
                 InterruptControl& interrupts, const std::function<void()>& buttonChanged = {}, Stop&& stop = {})
{
    state.sampleButton = SampleButton::Sampling();
    if (buttonChanged) {
        buttonChanged();
    }
    const bool done = CaptureTrace(port, state.inputPort, D, P, triggerMask, win2000, interrupts, state.TraceBuffer,
                                   std::forward<Stop>(stop));
    state.sampleButton = SampleButton{};
    if (buttonChanged) {
        buttonChanged();
    }
    return done;
}

/// Reads per `CalibrateReadTime` measurement.
inline constexpr int CalibrationReads = 1'000'000;

/// Measures `state.readTimeUs` by timing one million reads: the time of a million reads in
/// seconds is the time of one read in microseconds.
template <class Port>
void CalibrateReadTime(Port& port, TracerState& state, const WallClock& clock)
{
    const std::uint16_t address = state.inputPort;
    const double t0 = clock();
    for (int i = 0; i < CalibrationReads; ++i) {
        port.ReadPortByte(address);
    }
    const double t1 = clock();
    state.readTimeUs = (t1 - t0) * 24.0 * 3600.0;
}

} // namespace rastrel
