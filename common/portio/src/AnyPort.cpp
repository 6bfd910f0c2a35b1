/*
 * Turns a port selector text into a backend. ResolveSelector first trims the text, matches
 * keywords in any letter case and rewrites "auto" and a bare "ppdev" into a concrete selector.
 * MakePort then splits the rewritten text at its first colon and builds the matching AnyPort
 * alternative without claiming it. Every failure returns std::nullopt and writes a one-line reason
 * to *error when a pointer is given. The overloads without a DeviceExists check the real
 * filesystem through DeviceFileExists.
 */
#include <portio/AnyPort.h>

#include <text/CaseInsensitive.h>
#include <text/Trim.h>

#include <charconv>
#include <filesystem>
#include <system_error>

namespace portio {
namespace {

// Splits "keyword:rest"; the rest is kept exactly (file and device names are case-sensitive).
struct Selector
{
    std::string_view keyword;
    std::string_view argument;
    bool hasArgument = false;
};

Selector Split(std::string_view text)
{
    // Only the first colon splits, so "script:C:/x.bin" keeps "C:/x.bin" whole as the argument.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return {text, {}, false};
    }
    return {text.substr(0, colon), text.substr(colon + 1), true};
}

const char* const kSelectorHelp = "use auto, sim, sim:NNN, script:FILE, ppdev, ppdev:DEVICE or direct";

// The read period of "sim:NNN": whole nanoseconds, digits only.
std::optional<std::int64_t> ParseReadPeriod(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything but bare digits fails: "12ns" leaves end short of the text, "0" and "2000000" fall
    // outside 1..1000000, and a number too large for int64 sets ec.
    if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size() ||
        value < SimulatedPort::kMinReadPeriodNs || value > SimulatedPort::kMaxReadPeriodNs) {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool IsAutoSelector(std::string_view selector)
{
    const std::string_view trimmed = text::Trim(selector);
    return trimmed.empty() || text::EqualNoCase(trimmed, "auto");
}

bool DeviceFileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes a failed check, such as permission denied, come back false
    // instead of throwing.
    return std::filesystem::exists(path, ec);
}

std::string PpdevDeviceForBase(std::uint16_t portBase)
{
    return portBase == kLpt2Base ? "/dev/parport1" : "/dev/parport0";
}

std::string ResolveSelector(std::string_view selector, std::uint16_t portBase)
{
    return ResolveSelector(selector, portBase, DeviceFileExists);
}

std::string ResolveSelector(std::string_view selector, std::uint16_t portBase, const DeviceExists& exists)
{
    const std::string_view trimmed = text::Trim(selector);
    const Selector parts = Split(trimmed);
    if (!parts.hasArgument) {
        if (IsAutoSelector(trimmed)) {
            const std::string device = PpdevDeviceForBase(portBase);
            // An empty DeviceExists counts as "device absent", so auto falls back to "sim".
            return exists && exists(device) ? "ppdev:" + device : "sim";
        }
        for (const char* keyword : {"ppdev", "sim", "direct"}) {
            if (text::EqualNoCase(trimmed, keyword)) {
                // The keyword is returned rather than the input, so "SIM" becomes "sim" and
                // "PPDEV" at base 0x378 becomes "ppdev:/dev/parport0".
                return std::string(keyword) == "ppdev" ? "ppdev:" + PpdevDeviceForBase(portBase) : keyword;
            }
        }
        // Unknown text passes through trimmed; MakePort reports it.
        return std::string(trimmed);
    }
    for (const char* keyword : {"ppdev", "script", "sim"}) {
        if (text::EqualNoCase(parts.keyword, keyword)) {
            // Only the keyword is lowercased: "Script:Demo.bin" becomes "script:Demo.bin".
            // "direct:x" is not in this list and stays unknown.
            return std::string(keyword) + ":" + std::string(parts.argument);
        }
    }
    return std::string(trimmed);
}

std::optional<AnyPort> MakePort(std::string_view selector, std::uint16_t portBase, std::string* error)
{
    return MakePort(selector, portBase, error, DeviceFileExists);
}

std::optional<AnyPort> MakePort(std::string_view selector, std::uint16_t portBase, std::string* error,
                                const DeviceExists& exists)
{
    auto fail = [error](std::string reason) -> std::optional<AnyPort> {
        if (error) {
            *error = std::move(reason);
        }
        return std::nullopt;
    };

    const std::string resolved = ResolveSelector(selector, portBase, exists);
    const Selector parts = Split(resolved);
    if (!parts.hasArgument) {
        // A bare "ppdev" never reaches this point, because resolution always appends a device to
        // it.
        if (parts.keyword == "sim") {
            return AnyPort(std::in_place_type<SimulatedPort>);
        }
        if (parts.keyword == "direct") {
            return AnyPort(std::in_place_type<DirectPort>, portBase);
        }
    } else if (parts.keyword == "sim") {
        const auto period = ParseReadPeriod(parts.argument);
        if (!period) {
            // The message quotes the user's trimmed text, not the resolved form.
            return fail("port selector \"" + std::string(text::Trim(selector)) + "\" needs a read time of " +
                        std::to_string(SimulatedPort::kMinReadPeriodNs) + " to " +
                        std::to_string(SimulatedPort::kMaxReadPeriodNs) + " ns (sim:NNN)");
        }
        // Built on the steady clock with its scene starting now, then paced before it is moved
        // into the variant.
        SimulatedPort port;
        port.SetReadPeriodNs(*period);
        return AnyPort(std::move(port));
    } else if (parts.keyword == "script") {
        if (parts.argument.empty()) {
            return fail("port selector \"script:\" needs a file name (script:FILE)");
        }
        std::string reason;
        // FromFile writes its own reason (unreadable, empty or too large), which is passed on
        // unchanged.
        auto script = ScriptedPort::FromFile(std::filesystem::path(std::string(parts.argument)), &reason);
        if (!script) {
            return fail(reason);
        }
        return AnyPort(std::move(*script));
    } else if (parts.keyword == "ppdev") {
        if (parts.argument.empty()) {
            return fail("port selector \"ppdev:\" needs a device (ppdev:/dev/parportN)");
        }
        return AnyPort(std::in_place_type<PpdevPort>, std::string(parts.argument), portBase);
    }
    // Reached for unknown keywords and for "sim" or "direct" forms that nothing above matched.
    return fail("unknown port selector \"" + std::string(text::Trim(selector)) + "\" (" + kSelectorHelp + ")");
}

} // namespace portio
