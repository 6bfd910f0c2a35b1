#pragma once

#include <pravex/PortUnit.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pravex::test {

/// A counter at 1 MHz that moves by Step ticks on every read.
class FakeCounter : public PerformanceCounter
{
public:
    std::int64_t Step = 1000;
    std::int64_t Now = 0;
    std::int64_t Frequency() override { return 1'000'000; }
    std::int64_t Counter() override
    {
        Now += Step;
        return Now;
    }
};

/// A port factory that fails a number of times, then plays the given script.
struct ScriptFactory
{
    std::vector<std::uint8_t> Script{0xFF};
    int FailuresLeft = 0;
    int Calls = 0;

    PortUnit::PortFactory Make()
    {
        return
            [this](const std::string& selector, std::uint16_t, std::string* error) -> std::optional<portio::AnyPort> {
                ++Calls;
                if (selector == "direct" || FailuresLeft > 0) {
                    --FailuresLeft;
                    if (error)
                        *error = "busy";
                    return std::nullopt;
                }
                return portio::AnyPort(portio::ScriptedPort(Script));
            };
    }
};

/// A port with registers whose answers the test decides; records every write.
struct RegisterPort
{
    std::uint8_t Ecr = 0xFF;
    std::optional<std::uint8_t> EcrAfterWrite; // what the ECR reads after a write
    bool KeepsDirectionBit = true;
    bool EchoesData = false;
    std::uint8_t DataAnswer = 0x00;
    std::uint8_t Control = 0x0C;
    std::uint8_t LastData = 0;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Writes;

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
        switch (address) {
        case 0x378:
            return EchoesData ? LastData : DataAnswer;
        case 0x37A:
            return Control;
        case 0x77A:
            return Ecr;
        default:
            return 0xFF;
        }
    }
    void WritePortByte(std::uint16_t address, std::uint8_t value)
    {
        Writes.emplace_back(address, value);
        if (address == 0x378)
            LastData = value;
        if (address == 0x37A)
            Control = KeepsDirectionBit ? value : static_cast<std::uint8_t>(value & ~0x20);
        if (address == 0x77A && EcrAfterWrite)
            Ecr = *EcrAfterWrite;
    }
};

} // namespace pravex::test
