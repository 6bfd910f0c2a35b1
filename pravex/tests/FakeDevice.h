/*
 * A scripted device backend for tests. The constructor names one channel per requested count and
 * offers two rates. Scan returns that single device unless ScanFault is set. Acquire plays Stream
 * to a sink in packets, and can rewind it endlessly, signal a trigger before a chosen sample or
 * fail partway. Tests set the public fields before a call and read LastRequest and Acquisitions
 * afterwards.
 */
#pragma once

#include <pravex/DeviceSource.h>

#include <algorithm>
#include <functional>

namespace pravex {

/// Samples 0, 1, 2, ... of `count`, each as wide as the device's channels need (low byte first).
inline std::vector<std::uint8_t> Counting(std::size_t count)
{
    std::vector<std::uint8_t> v(count);
    for (std::size_t k = 0; k < count; ++k)
        v[k] = static_cast<std::uint8_t>(k);
    return v;
}

/// A device for what the demo driver cannot show: scripted samples, faults, a trigger at a chosen sample.
class FakeDevice final : public DeviceBackend
{
public:
    explicit FakeDevice(std::size_t channels)
    {
        Info.Spec.Driver = "fake";
        Info.Spec.Conn = "1.4";
        Info.Model = "Fake analyzer";
        for (std::size_t n = 0; n < channels; ++n)
            Info.Channels.push_back("D" + std::to_string(n));
        Info.Rates.Rates = {1000, 1'000'000};
    }

    std::vector<DeviceInfo> Scan(const DeviceSpec*, DeviceError* error) override
    {
        if (ScanFault.Fault != DeviceFault::None) {
            *error = ScanFault;
            return {};
        }
        return {Info};
    }

    DeviceError Acquire(const DeviceSpec&, const DeviceRequest& request, DeviceSink& sink) override
    {
        ++Acquisitions;
        LastRequest = request;
        // Samples are the stream's index in every byte above the first: wide devices count too.
        const unsigned unit = static_cast<unsigned>((Info.Channels.size() + 7) / 8);
        const std::size_t limit = request.Samples == 0 ? SIZE_MAX : request.Samples;
        std::size_t sent = 0;
        for (std::size_t at = 0; sent < limit;) {
            // A packet holds at most 256 samples and never runs past the stream's end or the
            // requested count.
            std::size_t n = std::min<std::size_t>({256, Stream.size() - at, limit - sent});
            if (TriggerBefore && sent < *TriggerBefore)
                n = std::min(n, *TriggerBefore - sent); // the trigger packet comes between two packets
            // The stream is used up. Endless rewinds only `at`, while `sent` keeps counting, so
            // the upper bytes go on rising.
            if (n == 0) {
                if (!Endless)
                    break;
                at = 0;
                continue;
            }
            if (TriggerBefore && sent == *TriggerBefore)
                sink.Trigger();
            std::vector<std::uint8_t> packet(n * unit);
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t index = sent + k;
                packet[k * unit] = Stream[at + k];
                for (unsigned b = 1; b < unit; ++b)
                    packet[k * unit + b] = static_cast<std::uint8_t>(index >> (8 * b));
            }
            at += n;
            sent += n;
            // The fault is measured on `sent`, before the packet reaches the sink. With a
            // 1000-byte stream, the first 256 samples are delivered and the fault comes with the
            // second packet.
            if (AcquireFault.Fault != DeviceFault::None && sent >= Stream.size() / 2)
                return AcquireFault;
            if (!sink.Logic(packet.data(), packet.size(), unit))
                break;
            if (OnPoll)
                OnPoll();
            if (sink.ShouldEnd())
                break;
        }
        // A default DeviceError is returned whether the stream ran out, the sink refused a packet
        // or the sink asked to end.
        return {};
    }

    std::vector<std::string> Drivers() override { return {"fake", "demo"}; }

    DeviceInfo Info;
    std::vector<std::uint8_t> Stream;
    bool Endless = false;
    // Counted from the start of this acquisition and across rewinds.
    std::optional<std::size_t> TriggerBefore;
    DeviceError ScanFault;
    DeviceError AcquireFault;
    std::function<void()> OnPoll;
    DeviceRequest LastRequest;
    int Acquisitions = 0;
};

} // namespace pravex
