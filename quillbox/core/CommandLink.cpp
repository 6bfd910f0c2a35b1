/*
 * Parses, formats and carries the one-line commands one quillbox process sends another over a Unix
 * stream socket. ParseCommandArguments turns command-line flags into one InstanceCommand, and
 * FormatCommand writes it as the text that ParseCommand reads back, with both using the kKinds
 * table. On the sending side, SendCommand connects to the path from FindCommandSocket, sends the
 * line and waits for "ok" or "error ...". On the receiving side, CommandServer::Listen binds an
 * owner-only socket and Accept admits only peers of the same user. CommandReader then gathers one
 * line per connection, and SendReply answers it.
 */
#include <quillbox/CommandLink.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillbox {

namespace {

// Used both as the read chunk size and as the longest partial line ReadFrom keeps before it gives
// up on a connection.
constexpr std::size_t kMaxLine = 64;

// One row per command kind: its word, whether it takes a number, and the inclusive range that
// number must fall in.
struct KindName
{
    InstanceCommand::Kind kind;
    const char* name;
    bool numbered;
    int low;
    int high;
};

constexpr KindName kKinds[] = {
    {InstanceCommand::Kind::Clip, "clip", true, 1, 12},
    {InstanceCommand::Kind::Slot, "slot", true, 0, 9},
    {InstanceCommand::Kind::Menu, "menu", false, 0, 0},
    {InstanceCommand::Kind::Picker, "picker", false, 0, 0},
};

// The whole text must be a decimal number inside the range. For clip (1..12), "12x" fails because
// end stops short, "+3" fails because from_chars takes no plus sign, and "13" is out of range.
std::optional<int> NumberIn(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The copy includes the terminating NUL, so the name must be strictly shorter than sun_path. A
// runtime folder that is too long gives no address at all rather than a cut-off one.
bool FillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

// SO_PEERCRED reports the peer's uid as of connect. Both the server and the client refuse a peer
// whose uid differs from their own.
bool SameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

std::string Why(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

} // namespace

// Arguments not starting with "--" and unknown flags are skipped, and "--" ends the scan. A
// numbered kind takes its value after "=" or from the next argument, so "--clip --menu" uses
// "--menu" as the number and fails. {"--clip", "3"} gives Clip 3, and "--menu=1" is refused.
CommandLineRequest ParseCommandArguments(const std::vector<std::string>& arguments)
{
    CommandLineRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == "--")
            break;
        if (!argument.starts_with("--"))
            continue;
        argument.remove_prefix(2);
        std::optional<std::string_view> value;
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        for (const KindName& kind : kKinds) {
            if (argument != kind.name)
                continue;
            // A second command flag is refused even if it names the same kind.
            if (request.command) {
                return {std::nullopt, "give one of --clip, --slot, --menu and --picker"};
            }
            InstanceCommand command{kind.kind, 0};
            if (kind.numbered) {
                // Advancing i keeps the consumed value from being scanned again as a flag.
                if (!value && i + 1 < arguments.size())
                    value = arguments[++i];
                const std::optional<int> number = value ? NumberIn(*value, kind.low, kind.high) : std::nullopt;
                if (!number) {
                    request.error = "--" + std::string(kind.name) + " needs a number from " + std::to_string(kind.low) +
                                    " to " + std::to_string(kind.high);
                    return request;
                }
                command.number = *number;
            } else if (value) {
                request.error = "--" + std::string(kind.name) + " takes no value";
                return request;
            }
            request.command = command;
        }
    }
    return request;
}

// Writes "clip 3" or "menu". A kind that is not in the table gives an empty string.
std::string FormatCommand(const InstanceCommand& command)
{
    for (const KindName& kind : kKinds) {
        if (kind.kind == command.kind)
            return kind.numbered ? std::string(kind.name) + " " + std::to_string(command.number) : kind.name;
    }
    return {};
}

// The word before the first space must match a name exactly. An unnumbered kind must have no space
// at all, so "menu " is rejected. A numbered kind needs exactly one space, because "slot  3" hands
// " 3" to NumberIn, which fails.
std::optional<InstanceCommand> ParseCommand(std::string_view line)
{
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    for (const KindName& kind : kKinds) {
        if (word != kind.name)
            continue;
        if (!kind.numbered)
            return space == std::string_view::npos ? std::optional(InstanceCommand{kind.kind, 0}) : std::nullopt;
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::optional<int> number = NumberIn(line.substr(space + 1), kind.low, kind.high);
        return number ? std::optional(InstanceCommand{kind.kind, *number}) : std::nullopt;
    }
    return std::nullopt;
}

// An empty runtime folder gives an empty path, which FillAddress later rejects.
std::filesystem::path CommandSocketPath(const std::filesystem::path& runtimeFolder, std::string_view display)
{
    if (runtimeFolder.empty())
        return {};
    return runtimeFolder / ("quillbox-" + std::string(display) + ".socket");
}

// Returns the first folder where anything exists under the name; lstat counts a dangling link too.
// Otherwise it returns the name in the first folder, or an empty path when no folders are given.
std::filesystem::path FindCommandSocket(const std::vector<std::filesystem::path>& runtimeFolders,
                                        std::string_view display)
{
    for (const std::filesystem::path& folder : runtimeFolders) {
        const std::filesystem::path path = CommandSocketPath(folder, display);
        struct stat there
        {};
        if (!path.empty() && lstat(path.c_str(), &there) == 0)
            return path;
    }
    return runtimeFolders.empty() ? std::filesystem::path() : CommandSocketPath(runtimeFolders.front(), display);
}

CommandServer::~CommandServer()
{
    Close();
}

// Order: close any earlier socket, deal with an entry already at the path, make a non-blocking
// socket, bind under umask 077, then listen with a backlog of 8. m_error is cleared only on
// success.
bool CommandServer::Listen(const std::filesystem::path& path)
{
    Close();
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        m_error = "no usable socket name in the runtime folder";
        return false;
    }
    struct stat there
    {};
    if (lstat(path.c_str(), &there) == 0) {
        // Left by a copy that has ended; a link or anything else is not ours to replace.
        if (!S_ISSOCK(there.st_mode) || there.st_uid != getuid()) {
            m_error = path.string() + " is in the way (not a socket of this user)";
            return false;
        }
        // Without the lock (it could not be taken) another copy may still be listening there.
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (probe >= 0)
            close(probe);
        if (live) {
            m_error = "another copy takes the commands at " + path.string();
            return false;
        }
        // ENOENT is accepted because the entry may vanish between lstat and unlink.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            m_error = Why("cannot replace " + path.string(), errno);
            return false;
        }
    }
    // Non-blocking, so Accept returns -1 when nothing is pending instead of waiting.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = Why("cannot make a socket", errno);
        return false;
    }
    // The socket file takes its mode from the umask: owner only, whatever the user's umask is.
    const mode_t previous = umask(077);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // errno is saved at once, before the umask call and the possible listen call that follow.
    const int bindError = errno;
    umask(previous);
    if (bound != 0 || listen(fd, 8) != 0) {
        m_error = Why("cannot listen at " + path.string(), bound != 0 ? bindError : errno);
        close(fd);
        // A failed listen after a good bind leaves a socket file behind, so it is removed here.
        if (bound == 0)
            unlink(path.c_str());
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_error.clear();
    return true;
}

// Does nothing when not listening, so the destructor and Listen can both call it unconditionally.
void CommandServer::Close()
{
    if (m_fd < 0)
        return;
    close(m_fd);
    m_fd = -1;
    // Only our own socket: a later copy may have listened under the name meanwhile only if it took
    // the lock, which we held until now.
    struct stat there
    {};
    if (lstat(m_path.c_str(), &there) == 0 && S_ISSOCK(there.st_mode))
        unlink(m_path.c_str());
    m_path.clear();
}

// The caller owns the returned descriptor. A peer of another user is closed and the next pending
// connection is tried. -1 means nothing is pending, an error occurred, or the server is not
// listening.
int CommandServer::Accept()
{
    while (m_fd >= 0) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return -1;
        if (SameUser(fd))
            return fd;
        close(fd);
    }
    return -1;
}

// Bytes build up in m_text across calls. Waiting means the socket has no more data yet. Line means
// a newline arrived; m_text is cut at it and anything after it is dropped, so "clip 3\nxyz" leaves
// "clip 3". Ended means end of file, a read error, or a line that grew too long.
CommandReader::State CommandReader::ReadFrom(int fd)
{
    char buffer[kMaxLine];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return State::Waiting;
        if (got <= 0)
            return State::Ended;
        m_text.append(buffer, static_cast<std::size_t>(got));
        if (const std::size_t end = m_text.find('\n'); end != std::string::npos) {
            m_text.resize(end);
            return State::Line;
        }
        // With 64-byte reads, 64 bytes without a newline keep going, and the next byte makes 65
        // and ends the connection.
        if (m_text.size() > kMaxLine)
            return State::Ended;
    }
}

// Loops over partial sends and stops silently on an error or a zero-byte send.
void SendReply(int fd, std::string_view reply)
{
    std::string line(reply);
    line += '\n';
    // MSG_NOSIGNAL: a caller that has gone must not end this program with SIGPIPE.
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t done = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        sent += static_cast<std::size_t>(done);
    }
}

// Returns exit code 0 with no text on "ok", and 1 with a message otherwise. bound limits the whole
// wait for the reply, counted from after the send.
CommandOutcome SendCommand(const std::filesystem::path& path, const InstanceCommand& command,
                           std::chrono::milliseconds bound)
{
    sockaddr_un address;
    if (!FillAddress(path, address))
        return {1, std::string(kNotRunning) + " (no runtime folder)"};
    struct stat there
    {};
    // Nothing at the path means no running copy.
    if (lstat(path.c_str(), &there) != 0)
        return {1, kNotRunning};
    // Never through a link, and only to a socket of this user.
    if (!S_ISSOCK(there.st_mode) || there.st_uid != getuid())
        return {1, "quillbox: " + path.string() + " is not a socket of this user; not used"};
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {1, Why("quillbox: cannot make a socket", errno)};
    // Closes the socket on every return after it is made; the success path closes it itself.
    const auto fail = [fd](CommandOutcome outcome) {
        close(fd);
        return outcome;
    };
    // ENOENT covers a socket removed between the lstat and the connect.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A socket left by a copy that ended answers "refused".
        if (errno == ECONNREFUSED || errno == ENOENT)
            return fail({1, kNotRunning});
        return fail({1, Why("quillbox: cannot reach the running copy", errno)});
    }
    if (!SameUser(fd))
        return fail({1, "quillbox: the socket at " + path.string() + " belongs to another user; not used"});
    const std::string line = FormatCommand(command) + "\n";
    // A short send counts as failure; there is no retry.
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return fail({1, Why("quillbox: cannot send the command", errno)});

    std::string reply;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // Each poll waits only the time left. With a bound of 500 ms and a partial reply after
        // 200, the next poll waits about 300. Once no time is left, ready is 0 and the copy counts
        // as not answering.
        const int ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return fail({1, "quillbox: the running copy did not answer"});
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail({1, "quillbox: the running copy closed the connection without an answer"});
        reply.append(buffer, static_cast<std::size_t>(got));
        if (const std::size_t end = reply.find('\n'); end != std::string::npos) {
            reply.resize(end);
            break;
        }
        // Caps a reply that never sends a newline.
        if (reply.size() > 4096)
            return fail({1, "quillbox: the running copy's answer is not understood"});
    }
    close(fd);
    if (reply == "ok")
        return {0, {}};
    // "error slot 3 holds no clip 5" becomes "quillbox: slot 3 holds no clip 5".
    if (reply.starts_with("error "))
        return {1, "quillbox: " + reply.substr(6)};
    return {1, "quillbox: the running copy's answer is not understood"};
}

} // namespace quillbox
