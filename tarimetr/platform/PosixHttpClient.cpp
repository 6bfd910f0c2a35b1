/*
 * Sends one request and takes one answer over a TCP socket, with each stage bounded in time.
 * Exchange resolves the host with getaddrinfo and opens a non-blocking socket held by Socket. It
 * then connects through ConnectBounded, sends the request through SendAll and waits once with
 * WaitFor for data to read. Each stage that fails returns at once through Fail with its own
 * HttpFailure value, and the Socket destructor closes the descriptor on every one of these
 * returns.
 */
#include <tarimetr/PosixHttpClient.h>

#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarimetr {

namespace {

// Owns one descriptor and closes it when destroyed. Copying is deleted, so two owners can never
// close the same descriptor. A negative descriptor, from a failed socket() call, is held but not
// closed.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Restarts poll after EINTR with the full timeout again. Hangup and error count as ready, so the
// following getsockopt, send or recv meets the real error itself. A timeout or a failed poll gives
// false.
bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

// A non-blocking connect usually reports EINPROGRESS. The socket turns writable when the attempt
// ends, whether it succeeded or not, so SO_ERROR is what tells success from a refused connection.
bool ConnectBounded(int fd, const sockaddr* addr, socklen_t len, int timeoutMs)
{
    if (::connect(fd, addr, len) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    if (!WaitFor(fd, POLLOUT, timeoutMs)) {
        return false;
    }
    int error = 0;
    socklen_t errorLen = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLen) == 0 && error == 0;
}

// Every chunk gets its own wait of up to timeoutMs, so the whole send can take longer than one
// timeout. MSG_NOSIGNAL turns a closed peer into an EPIPE error rather than a SIGPIPE. An empty
// request returns true without waiting.
bool SendAll(int fd, const char* data, std::size_t size, int timeoutMs)
{
    std::size_t sent = 0;
    while (sent < size) {
        if (!WaitFor(fd, POLLOUT, timeoutMs)) {
            return false;
        }
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(n);
        if (sent < size) {
            // The server takes its time; give it a moment before the rest.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return true;
}

HttpAnswer Fail(HttpFailure failure)
{
    return HttpAnswer{failure, {}};
}

} // namespace

HttpAnswer PosixHttpClient::Exchange(const HttpTarget& target, std::string_view request, std::size_t limit)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(target.port);
    if (target.host.empty() || ::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return Fail(HttpFailure::Resolve);
    }
    Socket sock(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const bool connected =
        sock.fd() >= 0 && ConnectBounded(sock.fd(), found->ai_addr, found->ai_addrlen, target.connectTimeoutMs);
    ::freeaddrinfo(found);
    if (!connected) {
        return Fail(HttpFailure::Connect);
    }
    if (!SendAll(sock.fd(), request.data(), request.size(), target.connectTimeoutMs)) {
        return Fail(HttpFailure::Send);
    }
    // One receive only: whatever arrives later is not waited for.
    if (limit == 0 || !WaitFor(sock.fd(), POLLIN, target.receiveTimeoutMs)) {
        return Fail(HttpFailure::Receive);
    }
    // The answer is at most limit bytes from a single recv. For example, with a limit of 4096 and
    // a 10000-byte reply, at most 4096 bytes come back. A limit of 0 has already been reported as
    // a receive failure, without any wait.
    std::vector<char> buffer(limit);
    ssize_t n;
    do {
        n = ::recv(sock.fd(), buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return Fail(HttpFailure::Receive);
    }
    return HttpAnswer{HttpFailure::None, std::string(buffer.data(), static_cast<std::size_t>(n))};
}

} // namespace tarimetr
