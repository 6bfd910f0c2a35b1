#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace rastrel {

/// Samples in one capture; deliberately 32767, not 32768.
inline constexpr int TraceSize = 32767;

using TraceBufferType = std::array<std::uint8_t, TraceSize>;

/// Caption and enable state of the "Sample" button, decided by the capture routine.
struct SampleButton
{
    std::string caption = "Sample";
    bool enabled = true;

    /// While a capture runs.
    static SampleButton Sampling() { return {"Sampling", false}; }
};

/// Process-wide state of the tracer window: the capture buffer and its time base.
struct TracerState
{
    TraceBufferType TraceBuffer{}; ///< bit n of each byte is channel n + 1
    std::uint16_t inputPort = 0x378;
    double readTimeUs = 0.6666;    ///< duration of one port read, until the first measurement
    std::int32_t samplePeriod = 0; ///< "Sample period" of the last capture
    std::uint8_t triggerMask = 1;
    SampleButton sampleButton;
};

} // namespace rastrel
