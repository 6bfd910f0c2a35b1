#pragma once

#include <portio/DirectPort.h>
#include <portio/Port.h>
#include <portio/PortAddress.h>
#include <portio/PpdevPort.h>
#include <portio/Realtime.h>
#include <portio/ScriptedPort.h>
#include <portio/SimulatedPort.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace portio {

/// Every backend. Hot loops dispatch once per capture:
/// `std::visit([&](auto& port) { Loop(port, ...); }, anyPort);` so that the read inlines.
using AnyPort = std::variant<SimulatedPort, ScriptedPort, PpdevPort, DirectPort>;

static_assert(Port<SimulatedPort> && Port<ScriptedPort> && Port<PpdevPort> && Port<DirectPort>);

// Cold-path helpers: one std::visit per call.
inline std::uint8_t ReadPortByte(AnyPort& port, std::uint16_t address)
{
    return std::visit([address](auto& p) { return p.ReadPortByte(address); }, port);
}

inline void WritePortByte(AnyPort& port, std::uint16_t address, std::uint8_t value)
{
    std::visit([address, value](auto& p) { p.WritePortByte(address, value); }, port);
}

inline bool ClaimPort(AnyPort& port)
{
    return std::visit([](auto& p) { return p.Claim(); }, port);
}

inline void ReleasePort(AnyPort& port)
{
    std::visit([](auto& p) { p.Release(); }, port);
}

inline std::string DescribePort(const AnyPort& port)
{
    return std::visit([](const auto& p) { return p.Describe(); }, port);
}

/// Tells whether a device file exists; injectable so tests can pretend /dev/parportN is there.
using DeviceExists = std::function<bool(const std::string& path)>;

/// The real check: the path exists on this machine.
bool DeviceFileExists(const std::string& path);

/// The ppdev device for a port base: /dev/parport1 for LPT2 (0x278), /dev/parport0 for any other.
std::string PpdevDeviceForBase(std::uint16_t portBase);

/// True for the default selector: "auto" or empty (blanks around it and letter case ignored).
bool IsAutoSelector(std::string_view selector);

/// Turns a selector text into the one MakePort builds:
/// - "auto" or empty: "ppdev:/dev/parportN" for the base when that device exists, else "sim";
/// - "ppdev": "ppdev:/dev/parportN" for the base;
/// - "sim", "sim:NNN", "direct", "script:FILE", "ppdev:DEVICE" and anything unknown stay as they are.
/// Blanks around the text are dropped and the keywords match in any letter case.
std::string ResolveSelector(std::string_view selector, std::uint16_t portBase);
std::string ResolveSelector(std::string_view selector, std::uint16_t portBase, const DeviceExists& exists);

/// Resolves the selector and builds the port without claiming it; "sim:NNN" is the simulated port
/// paced at NNN ns a read. std::nullopt with a one-line reason in *error (when given) for an
/// unknown selector, a "sim:" whose read time is not a whole number from 1 to 1000000, a
/// "script:" or "ppdev:" without a name, or a script file that cannot be read or is empty.
std::optional<AnyPort> MakePort(std::string_view selector, std::uint16_t portBase, std::string* error);
std::optional<AnyPort> MakePort(std::string_view selector, std::uint16_t portBase, std::string* error,
                                const DeviceExists& exists);

} // namespace portio
