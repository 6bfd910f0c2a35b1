#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarimetr {

/// Where one request goes and how long each wait may take.
struct HttpTarget
{
    std::string host;
    std::uint16_t port = 80;
    int connectTimeoutMs = 5000; ///< bounds connecting and each send wait
    int receiveTimeoutMs = 5000; ///< bounds the one receive
};

/// Why no answer came; the numbers stay the same across releases.
enum class HttpFailure : int {
    None = 0,
    Resolve = 1, ///< no host name, or it did not resolve
    Connect = 2, ///< no socket, refused, or not connected in time
    Send = 3,    ///< the request could not be sent whole in time
    Receive = 4, ///< nothing arrived in time, or the peer closed without a byte
};

struct HttpAnswer
{
    HttpFailure failure = HttpFailure::None;
    std::string bytes; ///< the first block received, raw (status line and headers included)
};

/// One plain request over TCP: send `request` whole, receive once, at most `limit` bytes.
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    virtual HttpAnswer Exchange(const HttpTarget& target, std::string_view request, std::size_t limit) = 0;
};

} // namespace tarimetr
