#pragma once

#include <huestep/Rgb.h>

#include <string>
#include <string_view>

namespace huestep {

/// Reads a colour text such as "#FF8000", "ff8000" or "12" (padded on the right with zeros:
/// "12" is 120000). The three hexadecimal pairs are read in turn; reading stops at the first
/// pair that is not two hexadecimal digits, and the channels not read keep their values
/// from `previous`.
Rgb ParseColorText(std::u32string_view text, Rgb previous);

/// "#RRGGBB" with upper-case digits.
std::string FormatColorText(Rgb color);

} // namespace huestep
