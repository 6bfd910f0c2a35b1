#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A port whose n-th read (counting every read at any address from 0) returns source(n); writes
// and read addresses are recorded.
class FakePort
{
public:
    explicit FakePort(std::function<std::uint8_t(std::int64_t)> source) : m_source(std::move(source)) {}

    std::uint8_t ReadPortByte(std::uint16_t address)
    {
        if (address != expectedAddress) {
            ++foreignReads;
        }
        return m_source(reads++);
    }
    void WritePortByte(std::uint16_t address, std::uint8_t value) { writes.emplace_back(address, value); }

    std::int64_t reads = 0;
    std::int64_t foreignReads = 0; // reads at an address other than expectedAddress
    std::uint16_t expectedAddress = 0x378;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;

private:
    std::function<std::uint8_t(std::int64_t)> m_source;
};
