#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace portio {

/// What every backend offers. Sampling loops are templates constrained by it, instantiated once
/// per backend, so that the read inlines into the loop.
// Laid out by hand: the formatter breaks requires-expressions into unreadable pieces.
// clang-format off
template <typename T>
concept Port = std::movable<T> && requires(T& port, const T& constPort, std::uint16_t address, std::uint8_t value) {
    { port.ReadPortByte(address) } -> std::same_as<std::uint8_t>;
    { port.WritePortByte(address, value) } -> std::same_as<void>;
    { port.Claim() } -> std::same_as<bool>;
    { port.Release() } -> std::same_as<void>;
    { constPort.Describe() } -> std::same_as<std::string>;
};
// clang-format on

} // namespace portio
