#pragma once

#include <cstdint>

namespace portio {

/// The three standard parallel-port bases (LPT1, LPT2 and the old monochrome-adapter port).
inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kLpt2Base = 0x278;
inline constexpr std::uint16_t kLpt3Base = 0x3BC;

/// Offsets of the registers from a port base.
inline constexpr std::uint16_t kDataOffset = 0;
inline constexpr std::uint16_t kStatusOffset = 1;
inline constexpr std::uint16_t kControlOffset = 2;
inline constexpr std::uint16_t kEcrOffset = 0x402;

/// What a read of an address with nothing behind it returns (the bus floats high).
inline constexpr std::uint8_t kFloatingBus = 0xFF;

/// Register selected by an address on a port that answers at all three standard bases.
enum class Register : std::uint8_t { Data, Status, Control, None };

/// Decodes an address against the three standard bases. Inline and branch-light: the sampling
/// loops read a constant address, so the compiler folds this away.
constexpr Register StandardRegister(std::uint16_t address)
{
    const unsigned group = address & 0xFFFCu;
    if (group != kLpt1Base && group != kLpt2Base && group != kLpt3Base) {
        return Register::None;
    }
    switch (address & 3u) {
    case kDataOffset:
        return Register::Data;
    case kStatusOffset:
        return Register::Status;
    case kControlOffset:
        return Register::Control;
    default:
        return Register::None;
    }
}

} // namespace portio
