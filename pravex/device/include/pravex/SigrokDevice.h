#pragma once

#include <pravex/DeviceSource.h>

namespace pravex {

/// The device seam on libsigrok: every driver the installed library has built in.
class SigrokDevice final : public DeviceBackend
{
public:
    std::vector<DeviceInfo> Scan(const DeviceSpec* spec, DeviceError* error) override;
    DeviceError Acquire(const DeviceSpec& spec, const DeviceRequest& request, DeviceSink& sink) override;
    std::vector<std::string> Drivers() override;
};

/// The fault a driver's error messages describe (used on what libsigrok logged).
DeviceFault ClassifyDriverMessage(std::string_view message, bool acquiring);

} // namespace pravex
