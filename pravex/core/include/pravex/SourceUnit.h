#pragma once

#include <pravex/DeviceSource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// Where captures come from: the parallel port (the default) or a device libsigrok drives.
struct SourceSettings
{
    bool UseDevice = false;
    DeviceChoice Device;
};

/// Reads the section "source" of the settings file; anything missing or unreadable gives the port.
SourceSettings LoadSourceSettings(const std::filesystem::path& iniFile);
/// Writes the section "source"; false when the file cannot be written.
bool SaveSourceSettings(const std::filesystem::path& iniFile, const SourceSettings& source);

/// The source a start may use: a saved device that a scan cannot find (or whose choice it does not
/// offer) falls back to the port, with the message for the user in *message.
SourceSettings StartUpSource(DeviceSource& devices, const SourceSettings& saved, std::string* message);

/// The rules of the device dialog ("Zařízení..."): what a scan found, and what the user may pick.
class DeviceDialogUnit
{
public:
    explicit DeviceDialogUnit(DeviceSource& devices) : m_devices(devices) {}

    /// Scans; the rows of the list ("driver – model – connection"). The message when nothing was found.
    std::vector<std::string> ScanClick(DeviceBackend& backend);
    const std::vector<DeviceInfo>& Found() const { return m_found; }

    /// The rates to offer for device `row`: its list, or for a range the 1-2-5 steps inside it (highest first).
    std::vector<std::uint64_t> Rates(std::size_t row) const;

    /// "OK": the choice for device `row` with the rate, channels (ticked, at most 8) and driver options
    /// ("KEY=VALUE" separated by ":"), checked against the device; nullopt with the message in *error.
    std::optional<DeviceChoice> OkClick(std::size_t row, std::uint64_t rate, const std::vector<std::size_t>& channels,
                                        const std::string& options, const AnalyzerSettings& settings,
                                        std::string* error) const;

    std::string Status;

private:
    DeviceSource& m_devices;
    std::vector<DeviceInfo> m_found;
};

} // namespace pravex
