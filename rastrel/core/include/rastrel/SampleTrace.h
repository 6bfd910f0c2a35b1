#pragma once

#include <rastrel/Interrupts.h>
#include <rastrel/TracerState.h>
#include <rastrel/WallClock.h>

#include <cstdint>
#include <functional>
#include <string_view>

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

/// The control-register write that turns a bidirectional data port into an input.
template <class Port>
void PortSetUp(Port& port, const TracerState& state)
{
    port.WritePortByte(static_cast<std::uint16_t>(state.inputPort + 2), 0x20);
}

/// Gives the control register back its idle value when the window goes.
template <class Port>
void PortRelease(Port& port, const TracerState& state)
{
    port.WritePortByte(static_cast<std::uint16_t>(state.inputPort + 2), 0);
}

/// One capture into `state.TraceBuffer`: a quiet phase of D unchanged checks of the trigger
/// channel, a bounded wait for its first change (either direction), then 32767 samples spaced by
/// 1 + P reads. Interrupts are masked around the capture proper unless `win2000` is set.
/// `buttonChanged` is called after the "Sample" button state changed (so a window can show
/// "Sampling" before it blocks).
///
/// The loops do nothing but the read, the compare, the counter and the store: the port's pace
/// sets the sample spacing, so the port type is a template parameter and its read inlines.
template <class Port>
void SampleTrace(Port& port, TracerState& state, std::int32_t D, std::int32_t P, std::uint8_t triggerMask, bool win2000,
                 InterruptControl& interrupts, const std::function<void()>& buttonChanged = {})
{
    const std::int32_t N = PollLimit(P);
    state.sampleButton = {"Sampling", false};
    if (buttonChanged) {
        buttonChanged();
    }
    PortSetUp(port, state);

    const std::uint16_t address = state.inputPort;
    const std::int32_t discarded = P > 0 ? P : 0;
    auto masked = [&] { return static_cast<std::uint8_t>(port.ReadPortByte(address) & triggerMask); };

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
    }

    // Trigger wait: at most N + 1 comparisons; a time-out is not reported.
    h = masked();
    for (std::int32_t k = 0;;) {
        if (masked() != h || k >= N) {
            break;
        }
        ++k;
    }

    if (!win2000) {
        interrupts.DisableInterrupts();
    }
    // Stored into a local buffer first: byte stores through a pointer into `state` could alias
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
    state.TraceBuffer = captured;

    state.sampleButton = {"Sample", true};
    if (buttonChanged) {
        buttonChanged();
    }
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
