#pragma once

#include <pravex/ImportedCapture.h>
#include <pravex/unit4all.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pravex {

/// Which device to capture from: "DRIVER[:conn=…][:KEY=VALUE…]".
struct DeviceSpec
{
    std::string Driver;
    std::string Conn;
    /// Driver options other than the connection, in the order given.
    std::vector<std::pair<std::string, std::string>> Options;

    bool operator==(const DeviceSpec&) const = default;
};

/// Parses "DRIVER[:conn=…][:KEY=VALUE…]"; nullopt with a message in *error.
std::optional<DeviceSpec> ParseDeviceSpec(std::string_view text, std::string* error);
/// The device written back as the text ParseDeviceSpec reads.
std::string DeviceSpecText(const DeviceSpec& spec);

/// The sample rates a device offers: a list, or a range with a step (Step 0: a list).
struct RateChoice
{
    std::vector<std::uint64_t> Rates;
    std::uint64_t Min = 0;
    std::uint64_t Max = 0;
    std::uint64_t Step = 0;

    bool Offers(std::uint64_t rate) const;
    std::uint64_t Highest() const;
    /// "1 kHz, 2 kHz" or "1 Hz až 1 GHz po 1 Hz".
    std::string Text() const;
};

/// One device a scan found.
struct DeviceInfo
{
    DeviceSpec Spec;
    std::string Model;
    /// Names of the logic channels in the device's order.
    std::vector<std::string> Channels;
    RateChoice Rates;
    /// The most samples one acquisition may ask for; 0: no limit the driver states.
    std::uint64_t MaxSamples = 0;
};

/// "100 Hz", "2.5 MHz".
std::string RateText(std::uint64_t hz);

/// What went wrong at the device, as far as the platform layer can tell.
enum class DeviceFault {
    None,
    NotFound,   // the driver is unknown or found nothing at that connection
    Permission, // the device node cannot be opened by this user
    Firmware,   // the driver needs a firmware file that is not installed
    Gone,       // the device vanished during the acquisition
    Failed,     // anything else the driver reported
};

struct DeviceError
{
    DeviceFault Fault = DeviceFault::None;
    /// The driver's own words (for the message's tail), possibly empty.
    std::string Detail;
};

/// A trigger in the device's terms: an edge on one of its channels.
struct DeviceTrigger
{
    std::size_t Channel = 0; // index into DeviceInfo::Channels
    enum class Edge { Rise, Fall, Change } Kind = Edge::Fall;
};

/// One acquisition as the platform layer runs it.
struct DeviceRequest
{
    std::uint64_t Rate = 0;
    std::uint64_t Samples = 0;
    /// The device's channels to enable (indices into DeviceInfo::Channels).
    std::vector<std::size_t> Channels;
    std::optional<DeviceTrigger> Trigger;
    /// Percentage of the samples before the trigger.
    int PreTrigger = 0;
};

/// What an acquisition delivers, on the thread that runs it.
class DeviceSink
{
public:
    virtual ~DeviceSink() = default;
    /// Logic samples, `unitsize` bytes each; bit n of a sample is the device's logic channel n. False: no more wanted.
    virtual bool Logic(const std::uint8_t* data, std::size_t bytes, unsigned unitsize) = 0;
    /// The device's trigger fired before the next sample delivered.
    virtual void Trigger() = 0;
    /// Polled at least every 100 ms while the acquisition runs: true ends it.
    virtual bool ShouldEnd() = 0;
};

/// The platform seam of device capture: libsigrok in the program, a fake in the tests.
class DeviceBackend
{
public:
    virtual ~DeviceBackend() = default;
    /// Every device the drivers find (only `driver`'s when not empty); each scan option of `spec` is passed on.
    virtual std::vector<DeviceInfo> Scan(const DeviceSpec* spec, DeviceError* error) = 0;
    /// Runs one acquisition on the device of `spec` to its end, feeding `sink`.
    virtual DeviceError Acquire(const DeviceSpec& spec, const DeviceRequest& request, DeviceSink& sink) = 0;
    /// The names of the drivers built in.
    virtual std::vector<std::string> Drivers() = 0;
};

/// The user's choice of device and how to capture from it.
struct DeviceChoice
{
    DeviceSpec Spec;
    /// 0: the device's highest rate.
    std::uint64_t Rate = 0;
    /// Names or 1-based numbers; empty: the first 8.
    std::vector<std::string> Channels;
};

/// How a device capture ended.
enum class DeviceCaptureEnd { Done, TimedOut, Stopped, Failed };

struct DeviceCaptureResult
{
    DeviceCaptureEnd End = DeviceCaptureEnd::Failed;
    /// With Done: the capture, its names from the device.
    ImportedCapture Capture;
    /// 0-based sample of the trigger, when one fired.
    std::optional<std::size_t> TriggerAt;
    /// With Failed and TimedOut: what to tell the user.
    std::string Message;
};

/// Runs a device capture with the analyzer's settings (buffer size, trigger, pre-trigger, time-out).
class DeviceSource
{
public:
    explicit DeviceSource(DeviceBackend& backend) : m_backend(backend) {}

    /// Finds the chosen device; nullopt with a message in *error.
    std::optional<DeviceInfo> Find(const DeviceSpec& spec, std::string* error);
    /// Checks rate and channels against the device; the request with the device's indices or a message.
    std::optional<DeviceRequest> Plan(const DeviceInfo& device, const DeviceChoice& choice,
                                      const AnalyzerSettings& settings, std::string* error) const;
    /// One capture. `stop` ends it (looked at every 100 ms at least); `progress` gets 0..100. Nothing
    /// but a whole capture is returned: a fault or a stop before the buffer was full keeps no samples.
    DeviceCaptureResult Capture(const DeviceChoice& choice, const AnalyzerSettings& settings,
                                const std::atomic<bool>* stop = nullptr, std::function<void(int)> progress = {},
                                std::function<std::int64_t()> nowMs = {});

private:
    DeviceBackend& m_backend;
};

/// The message for a fault of device `spec`.
std::string DeviceFaultText(const DeviceSpec& spec, const DeviceError& error);

} // namespace pravex
