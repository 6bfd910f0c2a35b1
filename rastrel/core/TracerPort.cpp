#include <rastrel/TracerPort.h>

namespace rastrel {

std::optional<portio::AnyPort> MakeTracerPort(std::string_view selector, std::uint16_t portBase, std::string* error,
                                              const portio::DeviceExists& exists)
{
    if (portio::IsAutoSelector(selector) && portio::ResolveSelector(selector, portBase, exists) == "sim") {
        return portio::AnyPort(RealSpeedSimulatedPort());
    }
    return portio::MakePort(selector, portBase, error, exists);
}

portio::SimulatedPort RealSpeedSimulatedPort()
{
    portio::SimulatedPort port;
    port.SetReadPeriodNs(portio::SimulatedPort::kBusReadNs);
    return port;
}

} // namespace rastrel
