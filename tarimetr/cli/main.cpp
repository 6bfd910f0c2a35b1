// tarimetr-cli: the stopwatch's pricing, live charging, log analysis and holiday calendar from the
// command line. Times are local time (TZ), as in the program.
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/HolidayCalendar.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/Pricing.h>
#include <tarimetr/ReadOuts.h>
#include <tarimetr/StartUp.h>
#include <tarimetr/Stopwatch.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tarimetr;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

const char* const kUsage =
    "usage:\n"
    "  tarimetr-cli price --date YYYY-MM-DD --start HH:MM:SS --duration H:MM:SS --program P [--iprogram I] [--json]\n"
    "  tarimetr-cli simulate --start \"YYYY-MM-DD HH:MM:SS\" --seconds N --program P [--iprogram I] [--holiday]\n"
    "                        [--log FILE] [--json]\n"
    "  tarimetr-cli report --log FILE [--year Y] [--month 0..12] [--weekday 0..9] [--band 0..3]\n"
    "                      [--start-day D] [--next-day D] [--json]\n"
    "  tarimetr-cli holidays YEAR\n";

struct UsageError
{
    std::string text;
};

/// Options of one command: "--name value" pairs and bare flags.
class Options
{
public:
    Options(int argc, char** argv, int first, const std::vector<std::string>& flags)
    {
        for (int i = first; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.rfind("--", 0) != 0) {
                throw UsageError{"unexpected argument '" + arg + "'"};
            }
            const std::string name = arg.substr(2);
            bool isFlag = false;
            for (const auto& f : flags) {
                isFlag = isFlag || f == name;
            }
            if (isFlag) {
                m_values[name] = "";
            } else if (i + 1 < argc) {
                m_values[name] = argv[++i];
            } else {
                throw UsageError{"option '" + arg + "' needs a value"};
            }
        }
    }

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }

    std::string Text(const std::string& name) const
    {
        const auto it = m_values.find(name);
        if (it == m_values.end()) {
            throw UsageError{"missing --" + name};
        }
        return it->second;
    }

    long Number(const std::string& name, long low, long high, std::optional<long> def = std::nullopt) const
    {
        if (!Has(name)) {
            if (def) {
                return *def;
            }
            throw UsageError{"missing --" + name};
        }
        const std::string text = Text(name);
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < low || value > high) {
            throw UsageError{"--" + name + " must be a number from " + std::to_string(low) + " to " +
                             std::to_string(high)};
        }
        return value;
    }

    void Only(const std::vector<std::string>& known) const
    {
        for (const auto& [name, value] : m_values) {
            bool ok = false;
            for (const auto& k : known) {
                ok = ok || k == name;
            }
            if (!ok) {
                throw UsageError{"unknown option --" + name};
            }
        }
    }

private:
    std::map<std::string, std::string> m_values;
};

/// Messages go to standard error, questions are answered No.
class CliPrompts : public TarimetrPrompts
{
public:
    void ShowMessage(const std::string& text, const std::string& title, MessageIcon) override
    {
        std::cerr << title << ": " << text << "\n";
    }
    bool AskYesNo(const std::string& text, const std::string& title) override
    {
        std::cerr << title << ": " << text << "\n";
        return false;
    }
};

class ManualClock : public Clock
{
public:
    std::int64_t Now() const override { return now; }
    std::int64_t now = 0;
};

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* BandName(TariffBand band)
{
    switch (band) {
    case TariffBand::Peak:
        return "Peak";
    case TariffBand::OffPeak:
        return "OffPeak";
    case TariffBand::Night:
        return "Night";
    }
    return "?";
}

int WeekdayOf(int year, int month, int day)
{
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    return static_cast<int>(weekday{sys_days{ymd}}.iso_encoding());
}

bool ValidDate(int year, int month, int day)
{
    using namespace std::chrono;
    return year >= 1 && year <= 9999 &&
           year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
               .ok();
}

CalendarDate ParseDate(const std::string& text)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || !ValidDate(y, m, d)) {
        throw UsageError{"bad date '" + text + "' (YYYY-MM-DD)"};
    }
    return {y, m, d, WeekdayOf(y, m, d)};
}

/// H:MM:SS (hours any number of digits); `dayTime` also requires hours below 24.
long ParseClock(const std::string& text, bool dayTime)
{
    long h = 0;
    int m = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%ld:%2d:%2d%c", &h, &m, &s, &tail) != 3 || h < 0 || m < 0 || m > 59 || s < 0 ||
        s > 59 || (dayTime && h > 23) || h > 100000) {
        throw UsageError{"bad time '" + text + "'"};
    }
    return h * 3600 + m * 60 + s;
}

std::int64_t ParseLocalMoment(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 ||
        !ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) {
        throw UsageError{"bad moment '" + text + "' (\"YYYY-MM-DD HH:MM:SS\")"};
    }
    const auto moment = MomentOfLocalTime(y, mo, d, h, mi, s);
    if (!moment) {
        throw UsageError{"'" + text + "' does not exist in local time"};
    }
    return *moment;
}

int Price(const Options& o)
{
    o.Only({"date", "start", "duration", "program", "iprogram", "json"});
    const CalendarDate date = ParseDate(o.Text("date"));
    const long start = ParseClock(o.Text("start"), true);
    const long duration = ParseClock(o.Text("duration"), false);
    const int program = static_cast<int>(o.Number("program", 0, 9));
    const int iProgram = static_cast<int>(o.Number("iprogram", 0, 9, 0));

    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(date, static_cast<int>(start), static_cast<std::uint32_t>(duration), program, iProgram,
                          segments);
    std::uint64_t total = 0;
    char day[16];
    std::ostringstream out;
    if (o.Has("json")) {
        out << "{\"segments\":[";
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ConnectionSegment& s = segments[i];
        total += s.price;
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", s.year, s.month, s.day);
        if (o.Has("json")) {
            out << (i ? "," : "") << "{\"date\":\"" << day << "\",\"band\":\"" << BandName(s.band)
                << "\",\"seconds\":" << s.seconds << ",\"price\":" << s.price << "}";
        } else {
            out << day << " " << BandName(s.band) << " " << s.seconds << " s " << s.price << " hal\n";
        }
    }
    if (o.Has("json")) {
        out << "],\"total\":" << total << "}\n";
    } else {
        out << "total " << total << " hal (" << AnalysisPriceText(total) << ")\n";
    }
    std::cout << out.str();
    return 0;
}

int Simulate(const Options& o)
{
    o.Only({"start", "seconds", "program", "iprogram", "holiday", "log", "json"});
    const std::int64_t start = ParseLocalMoment(o.Text("start"));
    const long seconds = o.Number("seconds", 0, 30L * 24 * 3600);
    TarimetrSettings settings;
    settings.cenovyProgram = static_cast<std::uint32_t>(o.Number("program", 0, 9));
    settings.internetovyCenovyProgram = static_cast<std::uint32_t>(o.Number("iprogram", 0, 9, 0));
    settings.kontrolovatNovouVerzi = 0;
    settings.protokolovat = o.Has("log") ? 1 : 0;
    settings.kratka = 0;

    ManualClock clock;
    clock.now = start;
    Stopwatch sw(settings, clock, start);
    // The window's start, then the user's tick of the box when asked for.
    const MainWindowStart shown = StartMainWindow(sw, settings, clock);
    if (o.Has("holiday") && !sw.state.holidayFlag) {
        sw.ToggleHoliday();
    }
    sw.StartConnection(shown.alertMinutes, settings.delka);
    for (long t = 1; t <= seconds; ++t) {
        clock.now = start + t;
        sw.Tick();
    }
    const auto record = sw.StopConnection(settings.delka);

    CliPrompts prompts;
    PosixLogFile files;
    if (record && !AppendLogRecord(files, o.Text("log"), *record, prompts)) {
        return kFailure;
    }
    if (o.Has("json")) {
        std::cout << "{\"elapsed\":" << JsonString(sw.elapsedText) << ",\"countdown\":" << JsonString(sw.countdownText)
                  << ",\"price\":" << JsonString(sw.priceText) << ",\"price_hal\":" << sw.state.livePrice << "}\n";
    } else {
        std::cout << "elapsed   " << sw.elapsedText << "\ncountdown " << sw.countdownText << "\nprice     "
                  << sw.priceText << " Kč\n";
    }
    return 0;
}

int Report(const Options& o)
{
    o.Only({"log", "year", "month", "weekday", "band", "start-day", "next-day", "json"});
    const long year = o.Number("year", 0, 9999, 0);
    if (year != 0 && year < YearList::kFirstYear) {
        throw UsageError{"--year must be 0 (all years) or from 2002 on"};
    }
    AnalysisFilters f;
    f.yearSel = year == 0 ? 0 : static_cast<int>(year - 2001);
    f.monthSel = static_cast<int>(o.Number("month", 0, 12, 0));
    f.filtrDenVTydnu = static_cast<int>(o.Number("weekday", 0, 9, 0));
    f.filtrAnalyzaPasmo = static_cast<int>(o.Number("band", 0, 3, 0));
    f.uctStart = static_cast<int>(o.Number("start-day", 1, 31, 1));
    f.uctStartNext = static_cast<int>(o.Number("next-day", 1, 31, 1));

    LogBook book;
    TarimetrSettings settings;
    CliPrompts prompts;
    const LogLoadResult loaded = LoadLog(o.Text("log"), book, settings, prompts);
    if (loaded == LogLoadResult::Failed) {
        prompts.ShowMessage(msg::kLogLoadFailed, msg::kTitleError, MessageIcon::Error);
        return kFailure;
    }
    const AnalysisTotals t = Analyse(book.segments, f);
    if (o.Has("json")) {
        std::cout << "{\"total_price_hal\":" << t.price << ",\"total_seconds\":" << t.seconds
                  << ",\"charged_seconds\":" << t.charged
                  << ",\"price_text\":" << JsonString(AnalysisPriceText(t.price))
                  << ",\"time_text\":" << JsonString(AnalysisTimeText(t.seconds))
                  << ",\"charged_text\":" << JsonString(AnalysisTimeText(t.charged))
                  << ",\"old_records\":" << (book.oldRecordSeen ? "true" : "false") << "}\n";
    } else {
        std::cout << "time    " << AnalysisTimeText(t.seconds) << "\ncharged " << AnalysisTimeText(t.charged)
                  << "\nprice   " << AnalysisPriceText(t.price) << "\n";
    }
    return 0;
}

int Holidays(int argc, char** argv)
{
    if (argc != 3) {
        throw UsageError{"holidays takes one YEAR"};
    }
    char* end = nullptr;
    const long year = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || year < 1 || year > 9999) {
        throw UsageError{"YEAR must be a number from 1 to 9999"};
    }
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
            if (ValidDate(static_cast<int>(year), m, d) && IsHoliday(static_cast<int>(year), m, d)) {
                std::printf("%04ld-%02d-%02d\n", year, m, d);
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << kUsage;
        return kUsageError;
    }
    const std::string command = argv[1];
    try {
        if (command == "price") {
            return Price(Options(argc, argv, 2, {"json"}));
        }
        if (command == "simulate") {
            return Simulate(Options(argc, argv, 2, {"json", "holiday"}));
        }
        if (command == "report") {
            return Report(Options(argc, argv, 2, {"json"}));
        }
        if (command == "holidays") {
            return Holidays(argc, argv);
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        throw UsageError{"unknown command '" + command + "'"};
    } catch (const UsageError& e) {
        std::cerr << "tarimetr-cli: " << e.text << "\n" << kUsage;
        return kUsageError;
    }
}
