#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

/// A command for the running copy, given on another copy's command line.
struct InstanceCommand
{
    enum class Kind { Clip, Slot, Menu, Picker };
    Kind kind = Kind::Menu;
    int number = 0; ///< the clip (1 to 12) or the slot (0 to 9)

    bool operator==(const InstanceCommand&) const = default;
};

/// What the command line asks for: nothing (start the program), a command, or a usage error.
struct CommandLineRequest
{
    std::optional<InstanceCommand> command;
    std::string error; ///< not empty: a usage error, said as it is
};

/// Finds --clip N, --slot N (also --clip=N), --menu and --picker among the arguments; one of them
/// at most.
CommandLineRequest ParseCommandArguments(const std::vector<std::string>& arguments);

/// "clip 3": one line on the socket, without its line end.
std::string FormatCommand(const InstanceCommand& command);
std::optional<InstanceCommand> ParseCommand(std::string_view line);

/// "<runtime folder>/quillbox-<display>.socket", beside the single-instance lock.
std::filesystem::path CommandSocketPath(const std::filesystem::path& runtimeFolder, std::string_view display);
/// Where a caller finds the running copy's socket: in the first of the runtime folders (in the
/// order the running copy chose among them) that holds something under the socket's name; else
/// in the first folder (where nothing is: "not running"). Nothing is made here.
std::filesystem::path FindCommandSocket(const std::vector<std::filesystem::path>& runtimeFolders,
                                        std::string_view display);

/// The running copy's end: a listening Unix socket, reachable by this user only. The folder is the
/// private runtime folder; the socket itself is made without group and other permissions, and every
/// caller's user is checked, so that another user's process is turned away even where the folder
/// is shared.
class CommandServer
{
public:
    CommandServer() = default;
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    /// Listens at `path`, replacing a socket a copy that has ended left there (the caller holds the
    /// single-instance lock, so no live copy listens there). Anything else under that name (a link,
    /// a file) is left alone and refused. False with Error() on failure.
    bool Listen(const std::filesystem::path& path);
    void Close();
    /// The listening descriptor, non-blocking; -1 when not listening.
    int Descriptor() const { return m_fd; }
    const std::string& Error() const { return m_error; }

    /// A caller waiting, if any: its descriptor (non-blocking, to be closed by the caller), or -1.
    /// Callers of another user are closed here.
    int Accept();

private:
    int m_fd = -1;
    std::filesystem::path m_path;
    std::string m_error;
};

/// One caller's line, gathered as it arrives.
class CommandReader
{
public:
    enum class State { Waiting, Line, Ended };
    /// Reads what `fd` has now; Line once a whole line arrived (then Text()), Ended when the caller
    /// went or sent more than a command can be.
    State ReadFrom(int fd);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

/// Sends `line` and the reply, best effort, on a caller's descriptor (a caller that went is no error).
void SendReply(int fd, std::string_view reply);

/// What the command line copy prints and ends with.
struct CommandOutcome
{
    int exitCode = 0;
    std::string message; ///< for standard error; empty when all went well
};

/// The text when nothing listens.
inline constexpr const char* kNotRunning = "quillbox is not running";

/// Sends the command to the copy listening at `path` and waits at most `bound` for its answer.
CommandOutcome SendCommand(const std::filesystem::path& path, const InstanceCommand& command,
                           std::chrono::milliseconds bound);

} // namespace quillbox
