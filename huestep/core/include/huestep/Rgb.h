#pragma once

#include <compare>
#include <cstdint>

namespace huestep {

/// A colour as the dialog keeps it: three bytes red, green, blue.
struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend auto operator<=>(const Rgb&, const Rgb&) = default;
};

} // namespace huestep
