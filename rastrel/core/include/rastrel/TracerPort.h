#pragma once

#include <portio/AnyPort.h>
#include <rastrel/TracerPrompts.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rastrel {

/// The port the tracer reads for a port selector: the one portio::MakePort builds, except that
/// the default selector ("auto" or empty), when no real port is there and it falls back to the
/// simulated port, gives the simulated port paced like real hardware (kBusReadNs a read). A
/// capture with the default settings then spans about 33 ms and shows the scene's signals, as it
/// would on a real port. An explicit "sim" stays the free-running port; "sim:NNN" picks a pace.
std::optional<portio::AnyPort> MakeTracerPort(std::string_view selector, std::uint16_t portBase, std::string* error,
                                              const portio::DeviceExists& exists = portio::DeviceFileExists);

/// The claimed port the window reads: the one the selector names, or, when that cannot be built
/// or claimed, the simulated port at real speed after a warning that says why.
portio::AnyPort OpenTracerPort(std::string_view selector, TracerPrompts& prompts,
                               const portio::DeviceExists& exists = portio::DeviceFileExists);

/// The simulated port at the read time of real hardware, unclaimed.
portio::SimulatedPort RealSpeedSimulatedPort();

} // namespace rastrel
