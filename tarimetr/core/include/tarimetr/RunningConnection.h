#pragma once

#include <tarimetr/ConnectionLog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarimetr {

/// A small file replaced as a whole: a reader sees the old content or the new, never a mix.
class StateFile
{
public:
    virtual ~StateFile() = default;
    /// The content, or nothing when the file is not there or cannot be read.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
    /// Replaces the file's content; false when it could not be written whole.
    virtual bool Replace(const std::string& path, std::string_view bytes) = 0;
    virtual void Remove(const std::string& path) = 0;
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

    ConnectionRecord Record() const { return {connectionStart, lastSeen, program, iProgram, holidayFlag, livePrice}; }
};

std::string FormatRunningConnection(const RunningConnection& connection);
/// Nothing for a damaged or foreign file: a missing line, a number out of range, an end before the start.
std::optional<RunningConnection> ParseRunningConnection(std::string_view text);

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
    /// The connection left by a run that did not reach "Stop"; a damaged file is removed.
    std::optional<RunningConnection> Load();
    void Clear() { m_file.Remove(m_path); }

private:
    StateFile& m_file;
    std::string m_path;
};

/// The message shown when a connection left unfinished has been logged.
std::string RecoveredConnectionText(const RunningConnection& connection);

} // namespace tarimetr
