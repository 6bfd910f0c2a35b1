#pragma once

#include <tarimetr/ConnectionLog.h>
#include <tarimetr/Settings.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarimetr {

/// What reading a state file gave.
struct StateFileContent
{
    enum class Status {
        Read,
        Missing, ///< nothing under the name
        Failed,  ///< something is there but cannot be read (see `error`)
    };
    Status status = Status::Missing;
    std::string bytes;
    std::string error; ///< Failed: why, in words for the user
};

/// A small file replaced as a whole: a reader sees the old content or the new, never a mix.
class StateFile
{
public:
    virtual ~StateFile() = default;
    virtual StateFileContent Read(const std::string& path) = 0;
    /// Replaces the file's content; false when it could not be written whole.
    virtual bool Replace(const std::string& path, std::string_view bytes) = 0;
    virtual void Remove(const std::string& path) = 0;
};

/// What "Stop" would have done with a connection, as the run that timed it was set: logging may
/// have been switched on, or the log chosen, in that run, and the settings are saved only at its end.
struct LoggingRule
{
    bool logging = false;          ///< protokolovat
    std::string logFile;           ///< soubor
    bool shortRule = true;         ///< kratka
    std::uint32_t shortLimit = 50; ///< delka

    static LoggingRule Of(const TarimetrSettings& s) { return {s.protokolovat != 0, s.soubor, s.kratka != 0, s.delka}; }
    /// Whether "Stop" logs a connection of `seconds`.
    bool Logs(std::int64_t seconds) const { return logging && (!shortRule || seconds > std::int64_t{shortLimit}); }
};

/// The connection being timed, as far as the last save saw it: enough to log it after a crash.
struct RunningConnection
{
    std::int64_t connectionStart = 0;
    std::int64_t lastSeen = 0;
    int program = 2;
    int iProgram = 0;
    bool holidayFlag = false;
    std::uint32_t livePrice = 0; ///< haléř, charged up to `lastSeen`
    /// None in files of earlier versions: the settings of the next start decide then.
    std::optional<LoggingRule> rule = std::nullopt;

    ConnectionRecord Record() const { return {connectionStart, lastSeen, program, iProgram, holidayFlag, livePrice}; }
};

/// The longest connection a log record holds (78:59:59); a longer one is logged with this length.
inline constexpr std::int64_t kLongestLoggedConnection = 78 * 3600 + 59 * 60 + 59;

std::string FormatRunningConnection(const RunningConnection& connection);

/// A running-connection file as read and checked.
struct RunningConnectionFile
{
    enum class Verdict {
        None,       ///< no file: the last run ended with "Stop" or timed nothing
        Unreadable, ///< something is there but cannot be read; `problem` says why
        Whole,      ///< every value read and plausible
        Patched,    ///< damaged, but its start and end were read; the rest is taken from the settings
        Damaged,    ///< no start or end can be read: nothing to log
        Refused,    ///< values no run can have written; `problem` names them
    };
    Verdict verdict = Verdict::None;
    RunningConnection connection; ///< Whole and Patched
    std::string problem;
};

/// Reads and checks a running-connection file. A start before February 2002, an end after `now`
/// plus a day, an end before the start or a programme outside its table is refused. When only the
/// start and the end can be read, the programmes and the logging rule come from `settings` and the
/// price is worked out from the tariff.
RunningConnectionFile ReadRunningConnection(std::string_view text, const TarimetrSettings& settings, std::int64_t now);

/// Where the running connection is kept between saves.
class RunningConnectionStore
{
public:
    RunningConnectionStore(StateFile& file, std::string path) : m_file(file), m_path(std::move(path)) {}

    /// How often a running connection is saved, in seconds.
    static constexpr std::int64_t kSaveInterval = 30;

    bool Save(const RunningConnection& connection)
    {
        return m_file.Replace(m_path, FormatRunningConnection(connection));
    }
    /// The connection left by a run that did not reach "Stop", checked as ReadRunningConnection does.
    /// The file stays as it is.
    RunningConnectionFile Load(const TarimetrSettings& settings, std::int64_t now);
    void Clear() { m_file.Remove(m_path); }
    const std::string& Path() const { return m_path; }

private:
    StateFile& m_file;
    std::string m_path;
};

/// The message shown when a connection left unfinished has been logged.
std::string RecoveredConnectionText(const RunningConnection& connection);
/// The same for a connection read from its file, with what the user should know beside: a length
/// beyond what the log holds, values taken from the settings, a log other than the one now chosen.
std::string RecoveredConnectionText(const RunningConnectionFile& file, const std::string& currentLog);

/// The message about a running-connection file that gives no connection to log (Unreadable,
/// Damaged, Refused), or one that was patched but is not to be logged by its rule.
std::string RunningConnectionProblemText(const RunningConnectionFile& file, const std::string& path);

} // namespace tarimetr
