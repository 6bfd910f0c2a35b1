#include <tarimetr/ConnectionLog.h>

#include <platform/RegularFile.h>

#include <tarimetr/LocalTime.h>
#include <tarimetr/Messages.h>
#include <tarimetr/ReadOuts.h>

#include <text/Cp1250.h>

#include <cstdio>
#include <filesystem>
#include <istream>

namespace tarimetr {

const char kLogHeaderRecord[] = "2002.02.01 0-0 P\xE1   00:00:00 -> 00:00:00 = 0:00:00   0,00 Kc\r\n";
static_assert(sizeof kLogHeaderRecord - 1 == kLogRecordSize);

namespace {

// Weekday names, Monday first; the log holds them in code page 1250.
constexpr const char* kWeekdays[7] = {"Po", "Út", "St", "Čt", "Pá", "So", "Ne"};

constexpr int kMaxRecordHours = '~' - '0';

void Put(std::string& out, std::size_t offset, const std::string& text)
{
    out.replace(offset, text.size(), text);
}

std::string TimeOfDay(const LocalDateTime& lt)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", lt.hour % 100, lt.minute % 100, lt.second % 100);
    return buf;
}

std::string DurationField(std::int64_t seconds)
{
    if (seconds < 0) {
        seconds = 0;
    }
    if (seconds > kMaxRecordHours * 3600 + 3599) {
        seconds = kMaxRecordHours * 3600 + 3599;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c:%02d:%02d", static_cast<char>('0' + seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

std::string PriceField(std::uint32_t hal)
{
    if (hal < 100000) {
        return LivePriceText(hal);
    }
    char buf[16];
    const std::uint32_t crowns = hal / 100 > 99999 ? 99999 : hal / 100;
    std::snprintf(buf, sizeof buf, "%5u,", crowns);
    return buf;
}

// A decimal number from `offset` up to the first non-digit; it saturates instead of overflowing.
int ReadNumber(const unsigned char* record, std::size_t offset)
{
    long value = 0;
    for (std::size_t i = offset; i < kLogRecordSize && record[i] >= '0' && record[i] <= '9'; ++i) {
        value = value * 10 + (record[i] - '0');
        if (value > 1000000) {
            value = 1000000;
        }
    }
    return static_cast<int>(value);
}

int ParseWeekday(unsigned char a, unsigned char b)
{
    switch (text::Cp1250Character(a).value_or(0)) {
    case U'P':
        return b == 'o' ? 1 : 5;
    case U'Ú':
        return 2;
    case U'S':
        return b == 't' ? 3 : 6;
    case U'Č':
        return 4;
    case U'N':
        return 7;
    default:
        return 0;
    }
}

} // namespace

std::string BuildLogRecord(const ConnectionRecord& r)
{
    const LocalDateTime start = LocalTimeOf(r.connectionStart);
    const LocalDateTime end = LocalTimeOf(r.lastTick);
    std::string out(kLogRecordSize, ' ');

    char date[48];
    const int year = start.year < 0 ? 0 : (start.year > 9999 ? 9999 : start.year);
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", year, start.month, start.day);
    Put(out, 0, date);
    out[11] = static_cast<char>(static_cast<unsigned char>('0' + r.program));
    out[12] = '-';
    out[13] = static_cast<char>(static_cast<unsigned char>('0' + r.iProgram));
    Put(out, 15, text::Utf8ToCp1250(kWeekdays[(start.weekday + 6) % 7]));
    out[18] = (r.holidayFlag || IsHoliday(start.year, start.month, start.day)) ? '+' : ' ';
    Put(out, 20, TimeOfDay(start));
    Put(out, 28, " -> ");
    Put(out, 32, TimeOfDay(end));
    Put(out, 40, " = ");
    Put(out, 43, DurationField(r.lastTick - r.connectionStart));
    Put(out, 51, PriceField(r.livePrice));
    Put(out, 57, text::Utf8ToCp1250(" Kč"));
    out[60] = '\r';
    out[61] = '\n';
    return out;
}

bool ParseLogRecord(const unsigned char* rec, LogBook& book)
{
    if (rec[60] != '\r' || rec[61] != '\n') {
        return false;
    }
    const int year = ReadNumber(rec, 0);
    const int month = ReadNumber(rec, 5);
    const int day = ReadNumber(rec, 8);
    if (year >= YearList::kFirstYear) {
        book.years.ExtendYearList(year);
    }
    if (year < 2002 || (year == 2002 && month == 1)) {
        book.oldRecordSeen = true;
        return true;
    }
    if (rec[11] == '0') {
        return true; // the header record
    }
    const int program = rec[11] - '0';
    const int iProgram = rec[13] - '0';
    const int weekday = ParseWeekday(rec[15], rec[16]);
    if (weekday == 0) {
        return false;
    }
    const int startH = ReadNumber(rec, 20);
    const int startM = ReadNumber(rec, 23);
    const int startS = ReadNumber(rec, 26);
    // The hour of the duration is one character; ten hours and more are ':' ... '~'. Anything else
    // is no hour count at all, so the record is damaged rather than a connection of 0 hours.
    if (rec[43] < '0' || rec[43] > '~') {
        return false;
    }
    const int durH = rec[43] - '0';
    const int durM = ReadNumber(rec, 45);
    const int durS = ReadNumber(rec, 48);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year > 9999 || startH >= 24 || startM >= 60 || startS >= 60 ||
        durM >= 60 || durS >= 60) {
        return false;
    }
    const CalendarDate date{year, month, day, weekday};
    const auto duration = static_cast<std::uint32_t>(durH * 3600 + durM * 60 + durS);
    // One record gives a few segments per day it spans (at most four days), handed on at once.
    book.recordSegments.clear();
    PriceLoggedConnection(date, startH * 3600 + startM * 60 + startS, duration, program, iProgram, book.recordSegments,
                          &book.years);
    if (book.onSegment) {
        for (const ConnectionSegment& s : book.recordSegments) {
            book.onSegment(s);
        }
    }
    if (book.onConnection) {
        book.onConnection({date, startH * 3600 + startM * 60 + startS, duration}, book.recordSegments);
    }
    return true;
}

LogLoadResult ParseLogStream(std::istream& in, LogBook& book, const char** error)
{
    // Room for one byte more than a record, so that a longer line is seen as such.
    char line[kLogRecordSize + 2];
    bool any = false;
    for (std::uint32_t lines = 0;; ++lines) {
        if (book.stop != nullptr && lines % 4096 == 0 && book.stop->load(std::memory_order_relaxed)) {
            return LogLoadResult::Failed;
        }
        in.getline(line, sizeof line, '\n');
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) {
            break;
        }
        any = true;
        if (in.fail()) {
            *error = msg::kLogParseRecord; // no line end within a record's length
            return LogLoadResult::Failed;
        }
        if (in.eof()) {
            // The last bytes of the file, without a line end.
            if (got < 13) {
                break;
            }
            *error = line[12] == '-' && got < kLogRecordSize ? msg::kLogReadRecord : msg::kLogParseRecord;
            return LogLoadResult::Failed;
        }
        line[got - 1] = '\n'; // getline took the line end and left a terminator in its place
        const auto* record = reinterpret_cast<const unsigned char*>(line);
        if (got == kLogRecordSize && line[12] == '-') {
            if (!ParseLogRecord(record, book)) {
                *error = msg::kLogParseRecord;
                return LogLoadResult::Failed;
            }
        } else if (got == kOldLogRecordSize && line[12] != '-' && line[got - 2] == '\r') {
            book.oldRecordSeen = true;
        } else {
            // A blank line, a byte-order mark or a hand-edited line of another length: taking it for
            // an old record would shift every record after it out of the totals.
            *error = msg::kLogParseRecord;
            return LogLoadResult::Failed;
        }
    }
    return any ? LogLoadResult::Loaded : LogLoadResult::Empty;
}

LogLoadResult TellLogLoad(LogLoadResult result, const char* error, bool oldRecordSeen, TarimetrSettings& settings,
                          TarimetrPrompts& prompts)
{
    if (result == LogLoadResult::Failed) {
        if (error != nullptr) {
            prompts.ShowMessage(error, msg::kTitleError, MessageIcon::Error);
        }
        return result;
    }
    if (result == LogLoadResult::Loaded && oldRecordSeen && settings.oznamenaStaraPolozkaVProtokolu == 0) {
        settings.oznamenaStaraPolozkaVProtokolu = 1;
        prompts.ShowMessage(msg::kOldRecords, msg::kTitleWarning, MessageIcon::Information);
    }
    return result;
}

LogLoadResult LoadLog(const std::string& path, LogBook& book, TarimetrSettings& settings, TarimetrPrompts& prompts)
{
    // A folder, a FIFO or a device is no log (and a FIFO would hang the open).
    platform::RegularFile file;
    if (file.Open(path) != platform::RegularFile::Status::Opened) {
        return LogLoadResult::Failed;
    }
    const char* error = nullptr;
    const LogLoadResult result = ParseLogStream(file.Stream(), book, &error);
    return TellLogLoad(result, error, book.oldRecordSeen, settings, prompts);
}

LogReading ReadLog(const std::string& path, const std::atomic<bool>* stop)
{
    LogReading reading;
    platform::RegularFile file;
    if (file.Open(path) != platform::RegularFile::Status::Opened) {
        return reading;
    }
    LogBook book;
    book.stop = stop;
    ConnectionHistory& history = reading.history;
    book.onConnection = [&history](const LoggedConnection& c, const std::vector<ConnectionSegment>& segments) {
        history.Add(c, segments);
    };
    reading.result = ParseLogStream(file.Stream(), book, &reading.error);
    reading.years = book.years;
    reading.oldRecordSeen = book.oldRecordSeen;
    return reading;
}

AnalysisTotals AnalyseLog(const std::string& path, const AnalysisFilters& filters)
{
    AnalysisTally tally(filters);
    platform::RegularFile file;
    if (file.Open(path) != platform::RegularFile::Status::Opened) {
        return tally.Totals();
    }
    LogBook book;
    book.onSegment = [&tally](const ConnectionSegment& s) { tally.Add(s); };
    const char* error = nullptr;
    ParseLogStream(file.Stream(), book, &error);
    return tally.Totals();
}

bool CreateLogIfMissing(LogFile& files, const std::string& path)
{
    return files.Append(path, std::string_view(kLogHeaderRecord, kLogRecordSize), {});
}

bool AppendLogRecord(LogFile& files, const std::string& path, const ConnectionRecord& record, TarimetrPrompts& prompts)
{
    const std::string bytes = BuildLogRecord(record);
    const bool ok = files.Append(path, std::string_view(kLogHeaderRecord, kLogRecordSize), bytes);
    if (!ok) {
        // A short write is reported too: a record that silently went missing is worse than a message.
        prompts.ShowMessage(msg::kLogWriteFailed, msg::kTitleError, MessageIcon::Error);
    }
    return ok;
}

} // namespace tarimetr
