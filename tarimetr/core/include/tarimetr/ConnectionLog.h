#pragma once

#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/LogFile.h>
#include <tarimetr/Pricing.h>
#include <tarimetr/Settings.h>
#include <tarimetr/TarimetrPrompts.h>
#include <tarimetr/YearList.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace tarimetr {

/// Every record written is exactly this long: text in code page 1250 ending in CR LF.
inline constexpr std::size_t kLogRecordSize = 62;
/// Records of the oldest versions (connections before February 2002) are this long.
inline constexpr std::size_t kOldLogRecordSize = 58;

/// The first record of a new log; its price programme "0" makes the reader skip it.
extern const char kLogHeaderRecord[];

/// A finished connection as the stopwatch hands it to the log.
struct ConnectionRecord
{
    std::int64_t connectionStart = 0;
    std::int64_t lastTick = 0; ///< end of the connection
    int program = 2;
    int iProgram = 0;
    bool holidayFlag = false;
    std::uint32_t livePrice = 0; ///< haléř, as the live read-out showed it
};

/// What one load of the log gives: the years seen and whether an old record was met. The priced
/// segments go, in time order, to `onSegment` and are not kept, so a log of any size is read in the
/// same memory.
struct LogBook
{
    YearList years;
    bool oldRecordSeen = false; ///< sticks for the whole run
    std::function<void(const ConnectionSegment&)> onSegment;
    /// Each current record with its segments, after `onSegment` has had them.
    std::function<void(const LoggedConnection&, const std::vector<ConnectionSegment>&)> onConnection;
    /// The segments of the record being read, reused from record to record.
    std::vector<ConnectionSegment> recordSegments;
    /// Set from another thread to end a reading early (it then gives Failed without a message).
    const std::atomic<bool>* stop = nullptr;
};

enum class LogLoadResult { Loaded = 1, Failed = 2, Empty = 3 };

/// The 62 bytes of a record. Ten hours and more are written with the hour character '0' + hours
/// (':' for 10 ... '~' for 78) so the record keeps its size and reads back; longer connections are
/// capped at 78:59:59. Prices of 1000 Kč and more keep their whole crowns and drop the haléř
/// (" 1234,"), since the reader re-prices and never reads that field.
std::string BuildLogRecord(const ConnectionRecord& record);

/// Reads one 62-byte record and adds its segments. False for a damaged record: no CR LF at its end,
/// an unknown weekday, or an impossible date or time.
bool ParseLogRecord(const unsigned char* record, LogBook& book);

/// Reads a whole log from `in`, one CR LF line at a time: a line is a current record (62 bytes,
/// "-" at offset 12) or an old one (58 bytes, no "-" there); any other line is damage. On Failed,
/// `error` names the message to show; the segments of the records before it have been handed on.
LogLoadResult ParseLogStream(std::istream& in, LogBook& book, const char** error);

/// Loads the log at `path` through `book`, shows the record messages and, once per installation,
/// the old-record notice. Failed when the path is no regular file or cannot be opened (no message
/// then): a FIFO or a device would block or never end.
LogLoadResult LoadLog(const std::string& path, LogBook& book, TarimetrSettings& settings, TarimetrPrompts& prompts);

/// Shows what a reading of the log ended with, as LoadLog does: the message of a damaged record,
/// and once per installation the old-record notice. Returns `result`.
LogLoadResult TellLogLoad(LogLoadResult result, const char* error, bool oldRecordSeen, TarimetrSettings& settings,
                          TarimetrPrompts& prompts);

/// One reading of the log, priced and kept, made without a message and without touching anything
/// shared, so that it can run off the window's thread.
struct LogReading
{
    LogLoadResult result = LogLoadResult::Failed;
    const char* error = nullptr; ///< the message of a damaged record; none when the file could not be read
    YearList years;
    bool oldRecordSeen = false;
    ConnectionHistory history; ///< what was read before any damage
};

LogReading ReadLog(const std::string& path, const std::atomic<bool>* stop = nullptr);

/// Totals of the log at `path` under `filters`, read afresh without any message; records after
/// damage are not counted, and a log that cannot be read gives zeros.
AnalysisTotals AnalyseLog(const std::string& path, const AnalysisFilters& filters);

/// Creates the log with its header record when it does not exist yet; an existing log is left as
/// it is. False when it can neither be opened nor created.
bool CreateLogIfMissing(LogFile& files, const std::string& path);

/// Appends the record of a finished connection, creating the log when needed; on failure shows the
/// write message and returns false.
bool AppendLogRecord(LogFile& files, const std::string& path, const ConnectionRecord& record, TarimetrPrompts& prompts);

} // namespace tarimetr
