#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The text as a JSON string literal, quotes included: '"' and '\' escaped, control characters as
/// \u00xx; the text is UTF-8 and each damaged byte of it becomes U+FFFD, so the output is valid JSON.
std::string JsonString(std::string_view utf8);

} // namespace cli
