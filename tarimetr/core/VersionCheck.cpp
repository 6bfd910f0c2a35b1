#include <tarimetr/VersionCheck.h>

#include <tarimetr/Messages.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarimetr {

namespace {

constexpr char kVersionKey[] = "verzeTarimetr=";
constexpr std::size_t kReceiveLimit = 1000;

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

bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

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

} // namespace

bool IsVersionCheckDue(std::int64_t lastCheck, std::int64_t programStart)
{
    return lastCheck + kVersionCheckInterval < programStart;
}

VersionServer VersionServerFor(const TarimetrSettings& settings)
{
    VersionServer server;
    server.host = settings.webovyServer;
    server.port =
        static_cast<std::uint16_t>(settings.webovyPort >= 1 && settings.webovyPort <= 65535 ? settings.webovyPort : 80);
    return server;
}

int ParseVersionAnswer(const char* data, std::size_t size, std::optional<std::uint32_t> ownVersion)
{
    const char* end = data + size;
    const std::size_t keyLen = sizeof kVersionKey - 1;
    const char* key = std::search(data, end, kVersionKey, kVersionKey + keyLen);
    if (key == end || static_cast<std::size_t>(end - key) < keyLen + 7) {
        return kVersionKeyMissing;
    }
    const char* v = key + keyLen;
    // Each part is the character's code minus that of "0", taken as a byte.
    const auto part = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c - '0')); };
    const std::uint32_t server = PackVersion(part(v[0]), part(v[2]), part(v[4]), part(v[6]));
    if (!ownVersion) {
        return kVersionOwnUnavailable;
    }
    return *ownVersion < server ? kVersionNewer : kVersionNotNewer;
}

int CheckNewVersion(const VersionServer& server, std::optional<std::uint32_t> ownVersion)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(server.port);
    if (server.host.empty() || ::getaddrinfo(server.host.c_str(), port.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return kVersionNetworkFailure;
    }
    Socket sock(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const bool connected =
        sock.fd() >= 0 && ConnectBounded(sock.fd(), found->ai_addr, found->ai_addrlen, server.connectTimeoutMs);
    ::freeaddrinfo(found);
    if (!connected) {
        return kVersionNetworkFailure;
    }
    if (!SendAll(sock.fd(), kVersionRequest, sizeof kVersionRequest - 1, server.connectTimeoutMs)) {
        return kVersionNetworkFailure;
    }
    // One receive only: the key must lie in the first block.
    char buffer[kReceiveLimit];
    if (!WaitFor(sock.fd(), POLLIN, server.receiveTimeoutMs)) {
        return kVersionNetworkFailure;
    }
    ssize_t n;
    do {
        n = ::recv(sock.fd(), buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return kVersionNetworkFailure;
    }
    return ParseVersionAnswer(buffer, static_cast<std::size_t>(n), ownVersion);
}

bool HandleVersionResult(int result, VersionCheckState& state, TarimetrSettings& settings, std::int64_t programStart,
                         TarimetrPrompts& prompts)
{
    bool openDownloadPage = false;
    switch (result) {
    case kVersionNewer:
        openDownloadPage = prompts.AskYesNo(msg::kNewVersion, msg::kTitleQuestion);
        break;
    case kVersionNotNewer:
        break;
    case kVersionNetworkFailure:
        state.checkDelay += kVersionCheckDelayStep;
        return false;
    default:
        openDownloadPage = prompts.AskYesNo(msg::kManualVersionCheck, msg::kTitleQuestion);
        break;
    }
    state.checkDue = false;
    settings.casPosledniKontrolyNoveVerze = programStart;
    return openDownloadPage;
}

} // namespace tarimetr
