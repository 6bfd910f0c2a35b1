/*
 * Picks the port the tracer uses, falling back to a simulated port. An auto selector that resolves
 * to "sim" yields a simulated port whose read period is set to kBusReadNs. OpenTracerPort tries
 * the selector at base 0x378, and if that port cannot be made or claimed, it warns and claims a
 * simulated one instead.
 */
#include <rastrel/TracerPort.h>

#include <utility>

namespace rastrel {

std::optional<portio::AnyPort> MakeTracerPort(std::string_view selector, std::uint16_t portBase, std::string* error,
                                              const portio::DeviceExists& exists)
{
    if (portio::IsAutoSelector(selector) && portio::ResolveSelector(selector, portBase, exists) == "sim") {
        return portio::AnyPort(RealSpeedSimulatedPort());
    }
    return portio::MakePort(selector, portBase, error, exists);
}

portio::AnyPort OpenTracerPort(std::string_view selector, TracerPrompts& prompts, const portio::DeviceExists& exists)
{
    std::string error;
    std::optional<portio::AnyPort> port = MakeTracerPort(selector, 0x378, &error, exists);
    if (port && portio::ClaimPort(*port)) {
        return std::move(*port);
    }
    if (port) {
        // For a port that was made but could not be claimed, this message replaces whatever
        // creation left in error.
        error = "cannot claim " + portio::DescribePort(*port);
    }
    prompts.Warning("Port \"" + std::string(selector) + "\": " + error + "\nUsing the simulated port instead.");
    portio::AnyPort simulated{RealSpeedSimulatedPort()};
    portio::ClaimPort(simulated);
    return simulated;
}

portio::SimulatedPort RealSpeedSimulatedPort()
{
    portio::SimulatedPort port;
    port.SetReadPeriodNs(portio::SimulatedPort::kBusReadNs);
    return port;
}

} // namespace rastrel
