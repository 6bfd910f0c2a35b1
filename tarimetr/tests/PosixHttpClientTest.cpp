/*
 * Runs PosixHttpClient and CheckNewVersion against a one-shot server thread on an ephemeral
 * loopback port. Each case builds a fresh LoopbackServer, lets the client talk to it, then calls
 * Join to compare the request the server read with the one expected. Other tests use a port nobody
 * listens on, an empty host and a listener that never answers to reach each failure step. The
 * server's delayed second block checks that the client reads only one block.
 */
#include <tarimetr/PosixHttpClient.h>
#include <tarimetr/VersionCheck.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarimetr {
namespace {

/// A one-shot server on 127.0.0.1: it reads the request, sends `first`, and only after the client
/// has closed tries `second`, so the client sees exactly one block.
class LoopbackServer
{
public:
    // Binding to port 0 lets the kernel pick a free port, read back with getsockname; on failure
    // no thread starts and port stays 0.
    LoopbackServer(std::string first, std::string second = {})
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ADD_FAILURE() << "loopback server";
            return;
        }
        port = ntohs(addr.sin_port);
        // The lambda captures this, so the object must outlive the thread; the destructor joins
        // first.
        m_thread = std::thread([this, first = std::move(first), second = std::move(second)] {
            pollfd p{m_listen, POLLIN, 0};
            // Waits up to 10 s for a client; with none, the thread ends without sending.
            if (::poll(&p, 1, 10000) <= 0) {
                return;
            }
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) {
                return;
            }
            char buf[256];
            // Reads until the blank line that ends the headers, stopping early on timeout, close
            // or error.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 10000) <= 0) {
                    break;
                }
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buf, static_cast<std::size_t>(n));
            }
            ::send(c, first.data(), first.size(), MSG_NOSIGNAL);
            if (!second.empty()) {
                pollfd q{c, POLLIN, 0};
                ::poll(&q, 1, 10000); // wakes when the client closes
                ::send(c, second.data(), second.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        });
    }
    ~LoopbackServer()
    {
        // Joining before closing m_listen keeps the thread from polling a closed descriptor.
        Join();
        ::close(m_listen);
    }

    /// Waits for the server to finish; the request it read is then complete.
    const std::string& Join()
    {
        // Not joinable when the constructor failed or Join already ran, so Join may be called more
        // than once.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return request;
    }

    VersionServer Server() const { return VersionServer{"127.0.0.1", port, 5000, 5000}; }

    std::uint16_t port = 0;
    // Written by the server thread; reading it before Join would race.
    std::string request; ///< read it through Join()

private:
    int m_listen = -1;
    std::thread m_thread;
};

const std::string kHeaders = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

TEST(CheckNewVersion, AgainstALoopbackServer)
{
    struct Case
    {
        const char* name;
        std::string first;
        std::string second;
        int result;
    };
    // "major" has no headers and uses commas, yet is expected newer; "key in a later block" fails
    // because the second block comes only after the client closed; an empty first block means the
    // server closes without sending.
    const std::vector<Case> cases = {
        {"newer", kHeaders + "verzeTarimetr=3.6.2.1\r\n", "", kVersionNewer},
        {"same", kHeaders + "verzeTarimetr=3.6.2.0\r\n", "", kVersionNotNewer},
        {"older", kHeaders + "verzeTarimetr=3.5.9.9\r\n", "", kVersionNotNewer},
        {"major", "verzeTarimetr=4,0,0,0", "", kVersionNewer},
        {"key missing", kHeaders + "version=9.9.9.9\r\n", "", kVersionKeyMissing},
        {"key in a later block", kHeaders, "verzeTarimetr=9.9.9.9\r\n", kVersionKeyMissing},
        {"version cut short", kHeaders + "verzeTarimetr=3.6.", "", kVersionKeyMissing},
        {"closed without answer", "", "", kVersionNetworkFailure},
    };
    PosixHttpClient http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.first, c.second);
        EXPECT_EQ(CheckNewVersion(http, server.Server()), c.result);
        // The client must send exactly kVersionRequest.
        EXPECT_EQ(server.Join(), kVersionRequest);
    }
}

TEST(PosixHttpClient, OneReceiveOfAtMostTheLimit)
{
    // 3000 bytes against a limit of 1000: the answer is non-empty and no larger than the limit.
    LoopbackServer server(std::string(3000, 'x'));
    PosixHttpClient http;
    const HttpAnswer answer = http.Exchange(server.Server(), "GET / HTTP/1.0\r\n\r\n", 1000);
    EXPECT_EQ(answer.failure, HttpFailure::None);
    EXPECT_GT(answer.bytes.size(), 0u);
    EXPECT_LE(answer.bytes.size(), 1000u);
    EXPECT_EQ(server.Join(), "GET / HTTP/1.0\r\n\r\n");
}

TEST(CheckNewVersion, NetworkFailuresAndMissingOwnVersion)
{
    PosixHttpClient http;
    // A port nobody listens on: connection refused.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(s);
    EXPECT_EQ(CheckNewVersion(http, VersionServer{"127.0.0.1", ntohs(addr.sin_port), 2000, 2000}),
              kVersionNetworkFailure);
    // An empty host fails at name resolution, before any connect.
    EXPECT_EQ(CheckNewVersion(http, VersionServer{"", 80, 2000, 2000}), kVersionNetworkFailure);
    // The transport says which step failed.
    EXPECT_EQ(http.Exchange({"127.0.0.1", ntohs(addr.sin_port), 2000, 2000}, kVersionRequest, 1000).failure,
              HttpFailure::Connect);
    EXPECT_EQ(http.Exchange({"", 80, 2000, 2000}, kVersionRequest, 1000).failure, HttpFailure::Resolve);

    // A server that never answers: bounded by the receive timeout.
    const int quiet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Resetting the port to 0 gets a fresh port for the second socket.
    addr.sin_port = 0;
    len = sizeof addr;
    ASSERT_EQ(::bind(quiet, reinterpret_cast<sockaddr*>(&addr), len), 0);
    // It listens but never accepts: the kernel completes the connection, so connect succeeds and
    // only the receive times out.
    ASSERT_EQ(::listen(quiet, 1), 0);
    ASSERT_EQ(::getsockname(quiet, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(CheckNewVersion(http, VersionServer{"127.0.0.1", ntohs(addr.sin_port), 2000, 200}),
              kVersionNetworkFailure);
    EXPECT_EQ(http.Exchange({"127.0.0.1", ntohs(addr.sin_port), 2000, 200}, kVersionRequest, 1000).failure,
              HttpFailure::Receive);
    ::close(quiet);

    const std::string answer = "verzeTarimetr=3.6.2.1";
    // With no own version, even a well-formed answer gives kVersionOwnUnavailable.
    EXPECT_EQ(ParseVersionAnswer(answer.data(), answer.size(), std::nullopt), kVersionOwnUnavailable);
}

} // namespace
} // namespace tarimetr
