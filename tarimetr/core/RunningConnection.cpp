/*
 * Saves and recovers the connection being measured, so that one cut off by a crash or a shutdown
 * can still be logged. FormatRunningConnection writes a signature line followed by name=value
 * lines. ReadRunningConnection parses those lines, refuses impossible values, fills gaps from the
 * settings and sets a verdict of Damaged, Refused, Patched or Whole. RunningConnectionStore::Load
 * reads the file through m_file and hands its bytes to the parser. The remaining functions build
 * the Czech messages shown about a recovered or rejected connection.
 */
#include <tarimetr/RunningConnection.h>

#include <tarimetr/LocalTime.h>
#include <tarimetr/ReadOuts.h>

#include <tarimetr/Pricing.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace tarimetr {

namespace {

// Files of earlier versions end with the price; this one adds the logging rule.
constexpr std::string_view kSignature1 = "tarimetr-spojeni 1\n";
constexpr std::string_view kSignature2 = "tarimetr-spojeni 2\n";
// A clock set back a little (by hand or by a time server) must not make a real connection look
// like one from the future.
constexpr std::int64_t kFutureMargin = 24 * 3600;
// The program's own lower bound; connections before it have no tariff.
constexpr std::int64_t kFirstMomentUtc = 1012521600;       // 1 February 2002 00:00 UTC
constexpr std::int64_t kLastNamedMomentUtc = 253402300799; // 31 December 9999 23:59:59 UTC

/// The text after "name=" on its own line (the first such line), or nothing.
std::optional<std::string_view> Line(std::string_view text, std::string_view name)
{
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            return std::nullopt; // a line cut short is no value
        }
        const std::string_view line = text.substr(from, end - from);
        // Requiring '=' right after the name tells "short" from "shortLimit". A line reading
        // "name=" yields an empty value.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == '=') {
            return line.substr(name.size() + 1);
        }
        from = end + 1;
    }
    return std::nullopt;
}

/// The whole number after "name=", or nothing when it is missing or is no number.
std::optional<std::int64_t> Number(std::string_view text, std::string_view name)
{
    const auto value = Line(text, name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    // from_chars takes an optional minus but no plus sign or spaces, and the whole value must be
    // used. So "12 " and "+5" count as no number, and so does a value outside int64.
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error != std::errc() || end != value->data() + value->size()) {
        return std::nullopt;
    }
    return number;
}

std::optional<bool> Flag(std::string_view text, std::string_view name)
{
    const auto value = Number(text, name);
    // Only 0 and 1 are flags; a stored 2 counts as damage, not as true.
    if (!value || (*value != 0 && *value != 1)) {
        return std::nullopt;
    }
    return *value == 1;
}

// A path may hold any byte but NUL; a line end and the escape itself are escaped.
std::string EscapePath(const std::string& path)
{
    // Example: a newline in a path becomes a backslash followed by n, so the value stays on its
    // one line and UnescapePath gets it back.
    std::string out;
    for (const char c : path) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> UnescapePath(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the value is spoilt.
        if (++i == text.size()) {
            return std::nullopt;
        }
        if (text[i] == '\\') {
            out += '\\';
        } else if (text[i] == 'n') {
            out += '\n';
        } else {
            return std::nullopt;
        }
    }
    // An empty path counts as unreadable, so the reader falls back to the rule from the settings.
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

std::string MomentText(std::int64_t t)
{
    const LocalDateTime lt = LocalTimeOf(t);
    return DateText(lt.year, lt.month, lt.day) + " " + TimeOfDayText(lt);
}

/// The price of a connection as the log's reader works it out.
std::uint32_t TariffPrice(std::int64_t start, std::int64_t end, int program, int iProgram)
{
    const LocalDateTime lt = LocalTimeOf(start);
    // The duration is capped at kLongestLoggedConnection. The sum is capped so that it fits the
    // 32-bit price.
    const auto duration = static_cast<std::uint32_t>(std::min(end - start, kLongestLoggedConnection));
    std::vector<ConnectionSegment> segments;
    // No year list is passed, so pricing here never extends one.
    PriceLoggedConnection({lt.year, lt.month, lt.day, lt.weekday}, SecondOfDay(lt), duration, program, iProgram,
                          segments);
    std::uint64_t sum = 0;
    for (const ConnectionSegment& s : segments) {
        sum += s.price;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, UINT32_MAX));
}

/// Hours, minutes and seconds of a span of any length ("83:05:09").
std::string ElapsedHoursText(std::int64_t seconds)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

} // namespace

std::string FormatRunningConnection(const RunningConnection& c)
{
    // The second signature marks a file that carries the logging rule. Without a rule, the first
    // signature is written and the four rule lines are left out.
    std::string text(c.rule ? kSignature2 : kSignature1);
    text += "start=" + std::to_string(c.connectionStart) + "\n";
    text += "lastSeen=" + std::to_string(c.lastSeen) + "\n";
    text += "program=" + std::to_string(c.program) + "\n";
    text += "iProgram=" + std::to_string(c.iProgram) + "\n";
    text += "holiday=" + std::to_string(c.holidayFlag ? 1 : 0) + "\n";
    text += "price=" + std::to_string(c.livePrice) + "\n";
    if (c.rule) {
        text += "logging=" + std::to_string(c.rule->logging ? 1 : 0) + "\n";
        text += "short=" + std::to_string(c.rule->shortRule ? 1 : 0) + "\n";
        text += "shortLimit=" + std::to_string(c.rule->shortLimit) + "\n";
        text += "log=" + EscapePath(c.rule->logFile) + "\n";
    }
    return text;
}

RunningConnectionFile ReadRunningConnection(std::string_view text, const TarimetrSettings& settings, std::int64_t now)
{
    RunningConnectionFile file;
    // first means the old signature, which carries no rule. whole starts true only under a known
    // signature, and it is cleared by each value that has to be filled in.
    const bool first = text.substr(0, kSignature1.size()) == kSignature1;
    bool whole = first || text.substr(0, kSignature2.size()) == kSignature2;

    const auto start = Number(text, "start");
    const auto lastSeen = Number(text, "lastSeen");
    // Without a start and an end nothing can be logged, so this is the only Damaged case.
    if (!start || !lastSeen) {
        file.verdict = RunningConnectionFile::Verdict::Damaged;
        return file;
    }
    // In this order, so that no difference is taken of values that could overflow it.
    const std::int64_t earliest = MomentOfLocalTime(2002, 2, 1, 0, 0, 0).value_or(kFirstMomentUtc);
    file.verdict = RunningConnectionFile::Verdict::Refused;
    if (*start < earliest) {
        file.problem = "začátek před únorem 2002";
        return file;
    }
    // Adding kFutureMargin to now gives a day's grace for a clock that was set back.
    if (*lastSeen > now + kFutureMargin) {
        // A moment past the year 9999 has no date to name.
        file.problem = *lastSeen <= kLastNamedMomentUtc
                           ? "konec " + MomentText(*lastSeen) + " je pozdější než nynější čas"
                           : "konec je pozdější než nynější čas";
        return file;
    }
    if (*lastSeen < *start) {
        file.problem = "konec je dřív než začátek";
        return file;
    }
    const auto program = Number(text, "program");
    const auto iProgram = Number(text, "iProgram");
    // A programme that is present but out of range is refused. A missing one is taken from the
    // settings below and only makes the file Patched.
    if (program && (*program < 1 || *program >= kProgramCount)) {
        file.problem = "neznámý cenový program " + std::to_string(*program);
        return file;
    }
    if (iProgram && (*iProgram < 0 || *iProgram >= kIProgramCount)) {
        file.problem = "neznámý internetový program " + std::to_string(*iProgram);
        return file;
    }

    RunningConnection& c = file.connection;
    c.connectionStart = *start;
    c.lastSeen = *lastSeen;
    c.program = program ? static_cast<int>(*program) : static_cast<int>(settings.cenovyProgram);
    c.iProgram = iProgram ? static_cast<int>(*iProgram) : static_cast<int>(settings.internetovyCenovyProgram);
    whole = whole && program && iProgram;
    const auto holiday = Flag(text, "holiday");
    c.holidayFlag = holiday.value_or(false); // the log adds the calendar's holidays itself
    const auto price = Number(text, "price");
    // A missing or out-of-range price is worked out again from the tariff, over the span from
    // start to lastSeen.
    if (price && *price >= 0 && *price <= UINT32_MAX) {
        c.livePrice = static_cast<std::uint32_t>(*price);
    } else {
        c.livePrice = TariffPrice(c.connectionStart, c.lastSeen, c.program, c.iProgram);
        whole = false;
    }
    whole = whole && holiday;

    // A first line damaged beyond telling the version: the rule is read where it is still there.
    if (!first) {
        // Each rule field that is missing or invalid keeps the value LoggingRule::Of gives for the
        // current settings, and any such gap makes the file Patched. Under the old signature this
        // block is skipped and c.rule is not set here.
        LoggingRule rule = LoggingRule::Of(settings);
        const auto logging = Flag(text, "logging");
        const auto shortRule = Flag(text, "short");
        const auto shortLimit = Number(text, "shortLimit");
        const auto logLine = Line(text, "log");
        const auto logFile = logLine ? UnescapePath(*logLine) : std::nullopt;
        // A negative limit, or one that does not fit 32 bits unsigned, counts as missing.
        const bool limitRead = shortLimit && *shortLimit >= 0 && *shortLimit <= UINT32_MAX;
        rule.logging = logging.value_or(rule.logging);
        rule.shortRule = shortRule.value_or(rule.shortRule);
        rule.shortLimit = limitRead ? static_cast<std::uint32_t>(*shortLimit) : rule.shortLimit;
        rule.logFile = logFile.value_or(rule.logFile);
        c.rule = rule;
        whole = whole && logging && shortRule && limitRead && logFile;
    }
    // Example: a version 2 file with every line present but price=-1 gets its price recomputed and
    // comes out Patched.
    file.verdict = whole ? RunningConnectionFile::Verdict::Whole : RunningConnectionFile::Verdict::Patched;
    return file;
}

RunningConnectionFile RunningConnectionStore::Load(const TarimetrSettings& settings, std::int64_t now)
{
    const StateFileContent content = m_file.Read(m_path);
    RunningConnectionFile file;
    switch (content.status) {
    case StateFileContent::Status::Missing:
        // A missing file returns the result as constructed, with no problem text.
        return file;
    case StateFileContent::Status::Failed:
        file.verdict = RunningConnectionFile::Verdict::Unreadable;
        file.problem = content.error;
        return file;
    case StateFileContent::Status::Read:
        break;
    }
    return ReadRunningConnection(content.bytes, settings, now);
}

std::string RecoveredConnectionText(const RunningConnection& c)
{
    // The end is shown only as a time of day, taken from the last moment the connection was
    // measured.
    const LocalDateTime start = LocalTimeOf(c.connectionStart);
    const LocalDateTime end = LocalTimeOf(c.lastSeen);
    return "Připojení ze dne " + DateText(start.year, start.month, start.day) + " od " + TimeOfDayText(start) +
           " nebylo ukončeno tlačítkem Stop (program nebo počítač skončil).\n"
           "Do protokolu bylo zapsáno s koncem v " +
           TimeOfDayText(end) + ", kdy bylo naposledy měřeno.";
}

std::string RecoveredConnectionText(const RunningConnectionFile& file, const std::string& currentLog)
{
    const RunningConnection& c = file.connection;
    std::string text = RecoveredConnectionText(c);
    // The message names the full span even though TariffPrice caps the duration at
    // kLongestLoggedConnection.
    if (c.lastSeen - c.connectionStart > kLongestLoggedConnection) {
        text += "\nPřipojení trvalo " + ElapsedHoursText(c.lastSeen - c.connectionStart) +
                "; protokol pojme nejvýše 78:59:59, s touto délkou je tedy zapsáno.";
    }
    if (file.verdict == RunningConnectionFile::Verdict::Patched) {
        text += "\nSoubor s údaji o něm byl poškozený: co v něm chybělo, bylo doplněno podle nastavení programu.";
    }
    // The log file is named only when the rule saved with the connection points somewhere other
    // than the log now in use.
    if (c.rule && c.rule->logFile != currentLog) {
        text += "\nProtokol: " + c.rule->logFile;
    }
    return text;
}

std::string RunningConnectionProblemText(const RunningConnectionFile& file, const std::string& path)
{
    const std::string about = "Soubor s údaji o měřeném připojení (" + path + ")";
    const RunningConnection& c = file.connection;
    // None and Whole give an empty text, since there is nothing to report.
    switch (file.verdict) {
    case RunningConnectionFile::Verdict::Unreadable:
        return about + " nelze přečíst: " + file.problem +
               ".\nPřipojení, které program minule nedoměřil, proto nebylo zapsáno do protokolu. Soubor zůstal, "
               "jak byl.";
    case RunningConnectionFile::Verdict::Damaged:
        return about + " byl poškozený a nebylo z něj možné zjistit začátek a konec připojení.\nPřipojení, které "
                       "program minule nedoměřil, proto nebylo zapsáno do protokolu.";
    case RunningConnectionFile::Verdict::Refused:
        return about + " obsahoval nemožné údaje (" + file.problem +
               ").\nPřipojení, které program minule nedoměřil, proto nebylo zapsáno do protokolu.";
    case RunningConnectionFile::Verdict::Patched:
        return about + " byl poškozený. Připojení ze dne " + MomentText(c.connectionStart) + " do " +
               TimeOfDayText(LocalTimeOf(c.lastSeen)) + " se podle nastavení do protokolu nezapisuje.";
    case RunningConnectionFile::Verdict::None:
    case RunningConnectionFile::Verdict::Whole:
        break;
    }
    return {};
}

} // namespace tarimetr
