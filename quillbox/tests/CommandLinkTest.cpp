/*
 * Tests the link by which a second copy of quillbox hands a command to the copy already running.
 * It covers three parts: turning command-line options into an InstanceCommand or a usage error,
 * the one-line text form that crosses the socket, and the Unix-socket exchange between
 * CommandServer and SendCommand. The socket tests play the server's side on a second thread
 * through Answer: it polls the listening descriptor, accepts, reads one line with CommandReader
 * and replies. Each test gets its own temporary folder, so socket paths never meet between tests.
 */
#include <quillbox/CommandLink.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillbox {
namespace {

using Kind = InstanceCommand::Kind;
using namespace std::chrono_literals;

// One row of the argument table: the arguments as given, the command expected (nullopt when none
// is) and a fragment the usage error must contain.
struct ArgumentCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::optional<InstanceCommand> command;
    const char* error; ///< a part of the usage error, or "" for none
};

// gtest looks this overload up by argument-dependent lookup when it prints a parameter, so a
// failing row is named by its name rather than dumped as bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandArguments : public ::testing::TestWithParam<ArgumentCase>
{};

TEST_P(CommandArguments, AreReadOrRefused)
{
    const CommandLineRequest request = ParseCommandArguments(GetParam().arguments);
    EXPECT_EQ(request.command, GetParam().command);
    // An empty fragment demands no error at all; otherwise only a substring is checked, so the
    // full usage text may say more.
    if (*GetParam().error == '\0')
        EXPECT_EQ(request.error, "");
    else
        EXPECT_NE(request.error.find(GetParam().error), std::string::npos) << request.error;
}

// Clip numbers must be 1 to 12 and slots 0 to 9, in either "--x n" or "--x=n" form. Options this
// parser does not know, or anything after "--", give neither a command nor an error.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandArguments,
    ::testing::Values(ArgumentCase{"none", {}, std::nullopt, ""},
                      ArgumentCase{"other options", {"--log-tips"}, std::nullopt, ""},
                      ArgumentCase{"clip", {"--clip", "12"}, InstanceCommand{Kind::Clip, 12}, ""},
                      ArgumentCase{"clip with equals", {"--clip=3"}, InstanceCommand{Kind::Clip, 3}, ""},
                      ArgumentCase{"slot zero", {"--slot", "0"}, InstanceCommand{Kind::Slot, 0}, ""},
                      ArgumentCase{"menu", {"--menu"}, InstanceCommand{Kind::Menu, 0}, ""},
                      ArgumentCase{"picker", {"--picker"}, InstanceCommand{Kind::Picker, 0}, ""},
                      ArgumentCase{"clip zero", {"--clip", "0"}, std::nullopt, "from 1 to 12"},
                      ArgumentCase{"clip thirteen", {"--clip", "13"}, std::nullopt, "from 1 to 12"},
                      ArgumentCase{"slot ten", {"--slot=10"}, std::nullopt, "from 0 to 9"},
                      ArgumentCase{"clip without number", {"--clip"}, std::nullopt, "needs a number"},
                      ArgumentCase{"clip of letters", {"--clip", "x1"}, std::nullopt, "needs a number"},
                      ArgumentCase{"menu with a value", {"--menu=1"}, std::nullopt, "takes no value"},
                      ArgumentCase{"two commands", {"--menu", "--picker"}, std::nullopt, "one of"},
                      ArgumentCase{"after --", {"--", "--clip", "1"}, std::nullopt, ""}));

// Formatting then parsing must give back the same command, e.g. Clip 3 travels as "clip 3" (see
// the socket test). The junk lines show the parser is case-sensitive, checks ranges and wants
// exactly the word plus the one number a kind takes.
TEST(CommandLine, EveryCommandCrossesTheSocketAsItWasAndJunkIsRefused)
{
    for (const InstanceCommand& command :
         {InstanceCommand{Kind::Clip, 1}, InstanceCommand{Kind::Clip, 12}, InstanceCommand{Kind::Slot, 0},
          InstanceCommand{Kind::Menu, 0}, InstanceCommand{Kind::Picker, 0}})
        EXPECT_EQ(ParseCommand(FormatCommand(command)), command) << FormatCommand(command);
    for (const char* junk : {"", "clip", "clip 13", "clip 1 2", "slot -1", "menu 1", "paste 1", "CLIP 1"})
        EXPECT_FALSE(ParseCommand(junk)) << junk;
}

class CommandSocket : public ::testing::Test
{
protected:
    // Every test's server and caller meet at this path in the fixture's temporary folder, with the
    // suffix "_0".
    std::filesystem::path Path() const { return CommandSocketPath(dir.path(), "_0"); }

    /// The server's side of one exchange, on another thread: the line it got, answered with `reply`.
    /// Callers that leave without a line (another copy looking whether this one listens) are passed over.
    std::future<std::string> Answer(CommandServer& server, std::string reply)
    {
        // The server is captured by reference, so each test must get() the future before its
        // server goes out of scope; the reply is copied into the task.
        return std::async(std::launch::async, [&server, reply] {
            // Up to three callers are tried, because a caller that closes without sending a line
            // is passed over. After that the task gives up with "(ended)".
            for (int caller = 0; caller < 3; ++caller) {
                pollfd wait{server.Descriptor(), POLLIN, 0};
                // A five-second bound turns a caller that never comes into a failed expectation
                // instead of a hung test.
                if (poll(&wait, 1, 5000) != 1)
                    return std::string("(no caller)");
                const int fd = server.Accept();
                CommandReader reader;
                CommandReader::State state = CommandReader::State::Waiting;
                // ReadFrom is called again after each wait for data until the reader leaves
                // Waiting, whether it got a full line or ended the caller.
                while (state == CommandReader::State::Waiting) {
                    pollfd data{fd, POLLIN, 0};
                    poll(&data, 1, 5000);
                    state = reader.ReadFrom(fd);
                }
                if (state == CommandReader::State::Line && !reply.empty())
                    SendReply(fd, reply);
                // No reply: a copy that hangs on to the caller, far longer than the caller waits.
                if (state == CommandReader::State::Line && reply.empty())
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                // The connection is closed only after any reply or sleep, so the caller sees its
                // answer, or silence, before the end of the stream.
                close(fd);
                if (state == CommandReader::State::Line)
                    return reader.Text();
            }
            return std::string("(ended)");
        });
    }

    testsupport::TempDir dir{"quillbox-socket"};
};

TEST_F(CommandSocket, TheCommandArrivesAndItsAnswerComesBack)
{
    CommandServer server;
    ASSERT_TRUE(server.Listen(Path())) << server.Error();
    struct stat there
    {};
    ASSERT_EQ(lstat(Path().c_str(), &there), 0);
    // With the bits 077 masked, any permission for group or others would be nonzero.
    EXPECT_EQ(there.st_mode & 077, 0u) << "group or others may reach the socket";

    auto got = Answer(server, "ok");
    EXPECT_EQ(SendCommand(Path(), {Kind::Clip, 3}, 5s).exitCode, 0);
    EXPECT_EQ(got.get(), "clip 3");

    // An "error " reply turns into exit code 1 and a message with "quillbox: " in place of that
    // prefix: "error slot 0 holds no clip 5" becomes "quillbox: slot 0 holds no clip 5".
    got = Answer(server, "error slot 0 holds no clip 5");
    const CommandOutcome refused = SendCommand(Path(), {Kind::Clip, 5}, 5s);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.message, "quillbox: slot 0 holds no clip 5");
    got.get();

    // A copy that takes the command but never answers does not hold the caller for ever.
    got = Answer(server, "");
    // The 200 ms bound is far below the server's one-second sleep, so the caller gives up first.
    const CommandOutcome unanswered = SendCommand(Path(), {Kind::Menu, 0}, 200ms);
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_EQ(unanswered.message, "quillbox: the running copy did not answer");
    // get() waits out the server's sleep, so the next step does not overlap this exchange.
    got.get();

    // symlink_status rather than exists on the path itself, so even a link left in the socket's
    // place would count as still there.
    server.Close();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path())));
}

TEST_F(CommandSocket, WithNoCopyListeningTheCallerIsToldSo)
{
    EXPECT_EQ(SendCommand(Path(), {Kind::Picker, 0}, 1s).exitCode, 1);
    EXPECT_EQ(SendCommand(Path(), {Kind::Picker, 0}, 1s).message, kNotRunning);

    // A socket left by a copy that ended: still "not running", and the next copy takes its place.
    {
        // Bound but never listened on, then closed: this leaves a socket file nobody answers, as a
        // copy that ended would.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, Path().c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    EXPECT_EQ(SendCommand(Path(), {Kind::Picker, 0}, 1s).message, kNotRunning);
    CommandServer server;
    // The stale socket file is taken over.
    EXPECT_TRUE(server.Listen(Path())) << server.Error();
    // A copy that listens is never pushed aside.
    CommandServer second;
    // A second server is refused while the first one listens.
    EXPECT_FALSE(second.Listen(Path()));
    auto got = Answer(server, "ok");
    EXPECT_EQ(SendCommand(Path(), {Kind::Slot, 1}, 5s).exitCode, 0);
    EXPECT_EQ(got.get(), "slot 1");
}

TEST_F(CommandSocket, TheCallerLooksInTheRuntimeFoldersInTurn)
{
    const std::filesystem::path first = dir.path() / "first";
    const std::filesystem::path second = dir.path() / "second";
    std::filesystem::create_directory(second);
    // Nothing anywhere: the first folder, where the caller then finds no copy (and makes nothing).
    EXPECT_EQ(FindCommandSocket({first, second}, "_0"), CommandSocketPath(first, "_0"));
    EXPECT_FALSE(std::filesystem::exists(first));
    CommandServer server;
    ASSERT_TRUE(server.Listen(CommandSocketPath(second, "_0")));
    EXPECT_EQ(FindCommandSocket({first, second}, "_0"), CommandSocketPath(second, "_0"));
    // An empty list of folders gives an empty path.
    EXPECT_EQ(FindCommandSocket({}, "_0"), std::filesystem::path());
}

TEST_F(CommandSocket, ALinkUnderTheNameIsNeitherFollowedNorReplaced)
{
    CommandServer elsewhere;
    const std::filesystem::path real = dir.path() / "real.socket";
    ASSERT_TRUE(elsewhere.Listen(real));
    // The link points at a socket that does listen, so only the refusal to follow it can keep the
    // command from arriving.
    std::filesystem::create_symlink(real, Path());

    const CommandOutcome outcome = SendCommand(Path(), {Kind::Clip, 1}, 1s);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.message.find("not a socket of this user"), std::string::npos) << outcome.message;
    pollfd wait{elsewhere.Descriptor(), POLLIN, 0};
    // A zero-timeout poll that returns 0 means no connection is pending on the real socket.
    EXPECT_EQ(poll(&wait, 1, 0), 0) << "the command went through the link";

    CommandServer server;
    // Listen must not replace the link either; the next line checks that it is still there.
    EXPECT_FALSE(server.Listen(Path()));
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
}

TEST_F(CommandSocket, ACallerThatSendsTooMuchIsEnded)
{
    CommandServer server;
    ASSERT_TRUE(server.Listen(Path()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, Path().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A thousand bytes with no line end: the reader must end this caller rather than go on
    // buffering.
    const std::string flood(1000, 'x');
    ASSERT_EQ(send(fd, flood.data(), flood.size(), 0), static_cast<ssize_t>(flood.size()));
    const int caller = server.Accept();
    ASSERT_GE(caller, 0);
    CommandReader reader;
    EXPECT_EQ(reader.ReadFrom(caller), CommandReader::State::Ended);
    close(caller);
    close(fd);
}

} // namespace
} // namespace quillbox
