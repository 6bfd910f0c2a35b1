/*
 * Keeps the sample-source choice in the "source" section of an ini file: the parallel port, or an
 * external device with its spec, rate and channels. StartUpSource falls back to the port when the
 * saved device cannot be found or planned. DeviceDialogUnit backs the device dialog. ScanClick
 * refreshes m_found and Status, Rates lists the rates of one found row, and OkClick turns a row
 * plus the user's picks into a DeviceChoice checked by m_devices.Plan. A row index therefore
 * refers to the rows of the latest ScanClick.
 */
#include <pravex/SourceUnit.h>

#include <profile/PrivateProfile.h>

#include <algorithm>
#include <array>

namespace pravex {

namespace {

constexpr const char* kSection = "source";

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < text.size()) {
        // Empty parts are skipped and nothing is trimmed, so "a,,b," gives {"a", "b"}.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        if (comma > at)
            parts.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return parts;
}

} // namespace

SourceSettings LoadSourceSettings(const std::filesystem::path& iniFile)
{
    const profile::PrivateProfile ini(iniFile);
    SourceSettings source;
    const std::string device = ini.ReadString(kSection, "device", "");
    // Anything other than a saved, parseable device spec returns the default settings unchanged.
    if (ini.ReadString(kSection, "source", "port") != "device" || device.empty())
        return source;
    std::string error;
    const auto spec = ParseDeviceSpec(device, &error);
    if (!spec)
        return source;
    source.UseDevice = true;
    source.Device.Spec = *spec;
    const std::string hz = ini.ReadString(kSection, "rate", "");
    // Only plain digits are accepted, and fewer than 19 of them fit in 64 bits, so stoull cannot
    // overflow or throw; otherwise Rate keeps its default.
    if (!hz.empty() && hz.find_first_not_of("0123456789") == std::string::npos && hz.size() < 19)
        source.Device.Rate = std::stoull(hz);
    source.Device.Channels = SplitCommas(ini.ReadString(kSection, "channels", ""));
    return source;
}

bool SaveSourceSettings(const std::filesystem::path& iniFile, const SourceSettings& source)
{
    std::string channels;
    for (const std::string& c : source.Device.Channels)
        channels += (channels.empty() ? "" : ",") + c;
    // With no driver the device key is stored empty, which LoadSourceSettings reads back as the
    // port.
    const std::string device = source.Device.Spec.Driver.empty() ? "" : DeviceSpecText(source.Device.Spec);
    const std::string rate = std::to_string(source.Device.Rate);
    const std::array<profile::ProfileEntry, 4> entries{{
        {kSection, "source", source.UseDevice ? "device" : "port"},
        {kSection, "device", device},
        {kSection, "rate", rate},
        {kSection, "channels", channels},
    }};
    // All four keys go through a single WriteStrings call, whose result is returned.
    return profile::PrivateProfile(iniFile).WriteStrings(entries);
}

SourceSettings StartUpSource(DeviceSource& devices, const SourceSettings& saved, std::string* message)
{
    if (!saved.UseDevice)
        return saved;
    std::string why;
    const auto found = devices.Find(saved.Device.Spec, &why);
    // The device must be present and plannable with default analyzer settings; `why` holds the
    // reason from whichever step refused.
    if (found && devices.Plan(*found, saved.Device, AnalyzerSettings{}, &why))
        return saved;
    if (message)
        *message = why + " Vzorkuje se z paralelního portu.";
    // Only UseDevice changes, so the device fields survive to be saved again.
    SourceSettings port = saved;
    port.UseDevice = false;
    return port;
}

std::vector<std::string> DeviceDialogUnit::ScanClick(DeviceBackend& backend)
{
    DeviceError fault;
    // Replaces the previous rows, so earlier row indices no longer match.
    m_found = backend.Scan(nullptr, &fault);
    std::vector<std::string> rows;
    for (const DeviceInfo& d : m_found)
        rows.push_back(d.Spec.Driver + " – " + d.Model + " – " +
                       (d.Spec.Conn.empty() ? "(bez připojení)" : d.Spec.Conn));
    // A scan fault takes precedence over the empty and found messages.
    if (fault.Fault != DeviceFault::None)
        Status = DeviceFaultText(DeviceSpec{}, fault);
    else if (m_found.empty())
        Status = "Žádné zařízení nenalezeno. Připojte analyzátor a zkuste hledat znovu.";
    else
        Status = "Nalezeno zařízení: " + std::to_string(m_found.size()) + ".";
    return rows;
}

std::vector<std::uint64_t> DeviceDialogUnit::Rates(std::size_t row) const
{
    if (row >= m_found.size())
        return {};
    const RateChoice& r = m_found[row].Rates;
    std::vector<std::uint64_t> rates;
    // Step 0 means the device lists discrete rates; otherwise the candidates are 1, 2 and 5 times
    // each power of ten up to Max, kept when Offers accepts them.
    if (r.Step == 0) {
        rates = r.Rates;
    } else {
        // The decade stops at 10^10, so decade * 5 stays far inside 64 bits.
        for (std::uint64_t decade = 1; decade <= r.Max && decade <= 10'000'000'000ULL; decade *= 10) {
            for (const std::uint64_t m : {1, 2, 5}) {
                if (r.Offers(decade * m))
                    rates.push_back(decade * m);
            }
        }
    }
    // Sorting through reverse iterators gives the highest rate first.
    std::sort(rates.rbegin(), rates.rend());
    return rates;
}

std::optional<DeviceChoice> DeviceDialogUnit::OkClick(std::size_t row, std::uint64_t rate,
                                                      const std::vector<std::size_t>& channels,
                                                      const std::string& options, const AnalyzerSettings& settings,
                                                      std::string* error) const
{
    if (row >= m_found.size()) {
        if (error)
            *error = "Vyberte zařízení ze seznamu (nejdřív Hledat).";
        return std::nullopt;
    }
    DeviceInfo device = m_found[row];
    DeviceChoice choice;
    // The spec is rebuilt as text and parsed again, so the user's option string is checked the
    // same way as a saved spec.
    std::string text = device.Spec.Driver;
    if (!device.Spec.Conn.empty())
        text += ":conn=" + device.Spec.Conn;
    if (!options.empty())
        text += ":" + options;
    const auto spec = ParseDeviceSpec(text, error);
    if (!spec)
        return std::nullopt;
    choice.Spec = *spec;
    choice.Rate = rate;
    if (channels.empty()) {
        if (error)
            *error = "Vyberte aspoň jeden kanál.";
        return std::nullopt;
    }
    // Channel indices beyond the device's channel list are silently skipped.
    for (const std::size_t c : channels) {
        if (c < device.Channels.size())
            choice.Channels.push_back(device.Channels[c]);
    }
    // Plan sees the device with the reparsed spec, including the user's options.
    device.Spec = choice.Spec;
    if (!m_devices.Plan(device, choice, settings, error))
        return std::nullopt;
    return choice;
}

} // namespace pravex
