#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pravex {

struct TGraph;

/// One decoder of a stack as the user gives it: "uart:rx=d0:baudrate=9600". Whether a key is a
/// channel or an option is the decoder's to say.
struct DecoderRequest
{
    std::string Decoder;
    std::vector<std::pair<std::string, std::string>> Settings;
    bool operator==(const DecoderRequest&) const = default;
};

/// The text ParseDecoderRequest reads back: "id:key=value:...".
std::string FormatDecoderRequest(const DecoderRequest& request);

/// Splits "id[:key=value]..."; nullopt with a message in *error when a part has no "=" or no key.
std::optional<DecoderRequest> ParseDecoderRequest(std::string_view text, std::string* error);

/// The bit of the capture's line named `name`: "d0".."d7", a status line's name ("Err".."Busy",
/// any case) or a line's own name in the capture. Nullopt when no line is called so.
std::optional<int> LineBit(const TGraph& graph, std::string_view name);

} // namespace pravex
