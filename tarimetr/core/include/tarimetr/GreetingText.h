#pragma once

#include <tarimetr/LocalTime.h>

#include <string>

namespace tarimetr {

/// The banner's greeting for a local date; the first matching rule wins.
std::string GreetingText(const LocalDateTime& date);

} // namespace tarimetr
