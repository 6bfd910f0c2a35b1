#pragma once

#include <cstdint>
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
/// any case) or a line's own name in the capture. Nullopt when no line is called so. The window's
/// choices are the lines themselves, so their names come first.
std::optional<int> LineBit(const TGraph& graph, std::string_view name);

/// The bit of the line a name given by the user stands for, the capture's own channel names first (as
/// another analyzer's file names them), then "d0".."d7" and the status lines' names (any case), and
/// "#0".."#7" for the line itself whatever the names. `held` has bit n set when line dn holds a channel;
/// a line that holds none is not found. A name that is one line's channel and another line's name is
/// ambiguous: nullopt with a message giving both choices in *error. Nullopt with *error empty when no
/// line is called so.
std::optional<int> FindLine(const TGraph& graph, std::uint8_t held, std::string_view name, std::string* error);

} // namespace pravex
