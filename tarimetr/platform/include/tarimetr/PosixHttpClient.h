#pragma once

#include <tarimetr/HttpClient.h>

namespace tarimetr {

/// The request over a POSIX TCP socket (IPv4, first address of the host), non-blocking with bounded
/// waits: connecting and each send wait at most connectTimeoutMs, the one receive receiveTimeoutMs.
/// Name resolution is bounded by the system resolver.
class PosixHttpClient : public HttpClient
{
public:
    HttpAnswer Exchange(const HttpTarget& target, std::string_view request, std::size_t limit) override;
};

} // namespace tarimetr
