// tarimetr-cli: the stopwatch's pricing, live charging, log analysis and holiday calendar from the
// command line. Times are local time (TZ), as in the program.
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/CsvExport.h>
#include <tarimetr/HolidayCalendar.h>
#include <tarimetr/LocalTime.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixExportFile.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/Pricing.h>
#include <tarimetr/ReadOuts.h>
#include <tarimetr/StartUp.h>
#include <tarimetr/Stopwatch.h>

#include <cli/Arguments.h>
#include <cli/JsonString.h>
#include <platform/OpenUrl.h>
#include <platform/Sound.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarimetr;
using cli::JsonString;
using cli::UsageError;

// Exit status for a command whose arguments were fine but whose work failed, such as a log that
// would not load or a CSV that would not be written.
constexpr int kFailure = 1;

/// Messages go to standard error, questions are answered No, a file dialog gives `file` once.
class CliPrompts : public TarimetrPrompts
{
public:
    // Prints "title: text" on standard error. errorShown latches on the first Error message and is
    // never cleared, so a command can check it after a whole run and turn any reported error into
    // kFailure.
    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override
    {
        std::cerr << title << ": " << text << "\n";
        errorShown = errorShown || icon == MessageIcon::Error;
    }
    // The question is still printed, so the user can see what was declined for them.
    bool AskYesNo(const std::string& text, const std::string& title) override
    {
        std::cerr << title << ": " << text << "\n";
        return false;
    }
    // The swap hands out the path and empties `file` in one step, so a second dialog in the same
    // run gets nothing unless `file` is set again.
    std::optional<std::string> ChooseFile(const FileChoice&) override
    {
        std::optional<std::string> answer;
        answer.swap(file);
        return answer;
    }
    // Set by Simulate to the --log path just before the unit opens its file dialog.
    std::optional<std::string> file;
    bool errorShown = false;
};

/// A desktop without a tray.
class NoTray : public TrayIconHost
{
public:
    void AddIcon(const std::string&) override {}
    void ModifyIcon(const std::string&) override {}
    void DeleteIcon() override {}
    // With no tray there is no balloon, so the message is reported as not shown.
    bool ShowMessage(const std::string&, const std::string&) override { return false; }
};

// Time moves only when `now` is assigned, so Simulate can run hours of charging in one pass
// without waiting. Now returns exactly the last value set.
class ManualClock : public Clock
{
public:
    std::int64_t Now() const override { return now; }
    std::int64_t now = 0;
};

// Fixed names for the text and JSON output of "price". "?" is returned only for a value outside
// the three listed bands.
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

// Gives the ISO weekday, 1 for Monday to 7 for Sunday: 2024-01-01 gives 1. The date must already
// be valid, which ReadDate ensures by calling ValidDate first.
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
    // The year range is checked before chrono sees the year. ok() then rejects days past the
    // month's end, so 2024-02-29 passes and 2023-02-29 fails.
    return year >= 1 && year <= 9999 &&
           year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
               .ok();
}

/// Reads from `min` to `max` decimal digits at `pos` and moves past them; nothing (and `pos` kept)
/// when fewer are there. No sign and no blanks: a command line is checked as strictly as a form.
std::optional<int> ReadDigits(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max)
{
    // Callers never ask for more than six digits, so the value stays far below the int range.
    int value = 0;
    std::size_t n = 0;
    // Stops at `max` digits even when more follow. Reading "123" with max 2 gives 12 and leaves
    // "3", which the callers then reject through a missing separator or the check that the whole
    // text was used.
    while (n < max && pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') {
        value = value * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < min) {
        return std::nullopt;
    }
    pos += n;
    return value;
}

// Consumes `c` only when it is the next character, and returns false at the end of the text.
bool Skip(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

/// YYYY-M[M]-D[D] at `pos`: four digits of year, so that "02-03-04" is not taken for the year 2.
std::optional<CalendarDate> ReadDate(std::string_view text, std::size_t& pos)
{
    // On failure `pos` may already have moved past the part that was read. Every caller throws
    // then, so that position is never reused.
    const auto y = ReadDigits(text, pos, 4, 4);
    if (!y || !Skip(text, pos, '-')) {
        return std::nullopt;
    }
    const auto m = ReadDigits(text, pos, 1, 2);
    if (!m || !Skip(text, pos, '-')) {
        return std::nullopt;
    }
    const auto d = ReadDigits(text, pos, 1, 2);
    if (!d || !ValidDate(*y, *m, *d)) {
        return std::nullopt;
    }
    // The weekday is worked out here so that each parsed date carries it into the pricing.
    return CalendarDate{*y, *m, *d, WeekdayOf(*y, *m, *d)};
}

/// H:M[M]:S[S] at `pos` as seconds; hours up to `maxHourDigits` digits and at most `maxHours`.
std::optional<long> ReadClock(std::string_view text, std::size_t& pos, std::size_t maxHourDigits, long maxHours)
{
    const auto h = ReadDigits(text, pos, 1, maxHourDigits);
    // The bound on hours is checked before the separator, so "24:00:00" fails as a time of day
    // even though its digits read fine.
    if (!h || *h > maxHours || !Skip(text, pos, ':')) {
        return std::nullopt;
    }
    const auto m = ReadDigits(text, pos, 1, 2);
    if (!m || *m > 59 || !Skip(text, pos, ':')) {
        return std::nullopt;
    }
    const auto s = ReadDigits(text, pos, 1, 2);
    if (!s || *s > 59) {
        return std::nullopt;
    }
    // "1:02:03" gives 3600 + 120 + 3 = 3723, and "1:2:3" is accepted as the same value.
    return *h * 3600L + *m * 60L + *s;
}

CalendarDate ParseDate(const std::string& text)
{
    std::size_t pos = 0;
    const auto date = ReadDate(text, pos);
    // The whole text must be used, so "2024-01-05x" is refused even though it starts with a valid
    // date.
    if (!date || pos != text.size()) {
        throw UsageError("bad date '" + text + "' (YYYY-MM-DD)");
    }
    return *date;
}

/// H:MM:SS; `dayTime` requires hours below 24, otherwise hours may run to 100000.
long ParseClock(const std::string& text, bool dayTime)
{
    std::size_t pos = 0;
    // A duration may use up to six digits of hours. The 100000-hour bound keeps it at most
    // 360,003,599 seconds, which fits the uint32 that Price passes on.
    const auto seconds = dayTime ? ReadClock(text, pos, 2, 23) : ReadClock(text, pos, 6, 100000);
    if (!seconds || pos != text.size()) {
        throw UsageError("bad time '" + text + "'");
    }
    return *seconds;
}

std::int64_t ParseLocalMoment(const std::string& text)
{
    std::size_t pos = 0;
    const auto date = ReadDate(text, pos);
    // Exactly one blank must stand between date and time. The time is read only when both date and
    // blank were found, so the single check below covers all three parts, and `date` is known to
    // be set when it is dereferenced.
    const bool blank = date && Skip(text, pos, ' ');
    const auto time = blank ? ReadClock(text, pos, 2, 23) : std::nullopt;
    if (!time || pos != text.size()) {
        throw UsageError("bad moment '" + text + "' (\"YYYY-MM-DD HH:MM:SS\")");
    }
    // The seconds are split back into hour, minute and second: 45296 gives 12, 34 and 56.
    const auto moment = MomentOfLocalTime(date->year, date->month, date->day, static_cast<int>(*time / 3600),
                                          static_cast<int>(*time / 60 % 60), static_cast<int>(*time % 60));
    // MomentOfLocalTime gives nothing for some wall-clock readings, and those are refused rather
    // than moved to a neighbouring moment.
    if (!moment) {
        throw UsageError("'" + text + "' does not exist in local time");
    }
    return *moment;
}

int Price(const cli::Arguments& o)
{
    // --date, --start, --duration and --program are declared Required in main, and these unchecked
    // dereferences rely on that.
    const CalendarDate date = ParseDate(*o.Value("--date"));
    const long start = ParseClock(*o.Value("--start"), true);
    const long duration = ParseClock(*o.Value("--duration"), false);
    const int program = static_cast<int>(*o.Integer("--program", 0, 9));
    // Without --iprogram the Internet programme is 0.
    const int iProgram = static_cast<int>(o.Integer("--iprogram", 0, 9).value_or(0));

    std::vector<ConnectionSegment> segments;
    PriceLoggedConnection(date, static_cast<int>(start), static_cast<std::uint32_t>(duration), program, iProgram,
                          segments);
    // Segment prices are in hal and are summed in 64 bits.
    std::uint64_t total = 0;
    // Room for "YYYY-MM-DD" and its terminating zero.
    char day[16];
    // The output is gathered first and written in one piece at the end.
    std::ostringstream out;
    if (o.Has("--json")) {
        out << "{\"segments\":[";
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ConnectionSegment& s = segments[i];
        total += s.price;
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", s.year, s.month, s.day);
        if (o.Has("--json")) {
            // A comma goes before every segment but the first, which keeps the array valid JSON.
            out << (i ? "," : "") << "{\"date\":\"" << day << "\",\"band\":\"" << BandName(s.band)
                << "\",\"seconds\":" << s.seconds << ",\"price\":" << s.price << "}";
        } else {
            out << day << " " << BandName(s.band) << " " << s.seconds << " s " << s.price << " hal\n";
        }
    }
    if (o.Has("--json")) {
        out << "],\"total\":" << total << "}\n";
    } else {
        out << "total " << total << " hal (" << AnalysisPriceText(total) << ")\n";
    }
    std::cout << out.str();
    return 0;
}

int Simulate(const cli::Arguments& o)
{
    const std::int64_t start = ParseLocalMoment(*o.Value("--start"));
    // Allows up to 30 days, or 2,592,000 seconds, and each second becomes one tick below.
    const long long seconds = *o.Integer("--seconds", 0, 30LL * 24 * 3600);
    TarimetrSettings settings;
    settings.cenovyProgram = static_cast<std::uint32_t>(*o.Integer("--program", 0, 9));
    settings.internetovyCenovyProgram = static_cast<std::uint32_t>(o.Integer("--iprogram", 0, 9).value_or(0));
    settings.kontrolovatNovouVerzi = 0;
    settings.kratka = 0;

    // The window's unit, driven as a user would: logging switched on with the file chosen, the
    // holiday box ticked when asked for, Start, a tick every second, Stop.
    ManualClock clock;
    clock.now = start;
    CliPrompts prompts;
    Stopwatch sw(settings, clock, start);
    AnalysisPanel analysis(settings, prompts);
    NoTray host;
    TrayToolTip tray(host);
    PosixLogFile files;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    MainWindowUnit unit({settings, sw, analysis, tray, clock, prompts, files, sound, urls});
    // Start is called before any of the handlers below.
    unit.Start();
    if (const auto log = o.Value("--log")) {
        // The path is placed where ChooseFile will hand it to the unit's file dialog. If the unit
        // reports an error while switching logging on, the run stops before Start.
        prompts.file = *log;
        unit.OnLogging();
        if (prompts.errorShown) {
            return kFailure;
        }
    }
    // OnHoliday is called only while the view shows the box unticked, so --holiday always ends
    // with it ticked. Without the flag, the box is left as the unit set it.
    if (o.Has("--holiday") && !unit.view.holiday) {
        unit.OnHoliday();
    }
    // This first OnStartStop is Start; the second one below is Stop.
    unit.OnStartStop();
    // The clock moves before each tick, so tick t sees start + t. With --seconds 0 the stopwatch
    // is stopped without any tick.
    for (long long t = 1; t <= seconds; ++t) {
        clock.now = start + t;
        unit.OnTick();
    }
    // The price is read while the stopwatch still runs, before the Stop below.
    const std::uint32_t price = sw.state.livePrice;
    unit.OnStartStop();
    // Any error reported through the prompts, during the run or at Stop, makes the command fail
    // without printing the readings.
    if (prompts.errorShown) {
        return kFailure;
    }
    const MainWindowView& v = unit.view;
    if (o.Has("--json")) {
        // The view's texts are quoted through JsonString, while price_hal is the raw number in
        // hal.
        std::cout << "{\"elapsed\":" << JsonString(v.elapsed) << ",\"countdown\":" << JsonString(v.countdown)
                  << ",\"price\":" << JsonString(v.price) << ",\"price_hal\":" << price << "}\n";
    } else {
        std::cout << "elapsed   " << v.elapsed << "\ncountdown " << v.countdown << "\nprice     " << v.price << " Kč\n";
    }
    return 0;
}

/// D.M.YYYY as yyyymmdd.
int ParseCzechDate(const std::string& text)
{
    std::size_t pos = 0;
    const auto d = ReadDigits(text, pos, 1, 2);
    const bool dot1 = d && Skip(text, pos, '.');
    const auto m = dot1 ? ReadDigits(text, pos, 1, 2) : std::nullopt;
    const bool dot2 = m && Skip(text, pos, '.');
    const auto y = dot2 ? ReadDigits(text, pos, 4, 4) : std::nullopt;
    if (!y || pos != text.size() || !ValidDate(*y, *m, *d)) {
        throw UsageError("bad date '" + text + "' (D.M.YYYY)");
    }
    // The yyyymmdd form orders dates as plain numbers, which ParseFilters and DatePasses compare
    // directly.
    return *y * 10000 + *m * 100 + *d;
}

/// The filters of "report" and "export", as the analysis panel has them, and a range of days.
AnalysisFilters ParseFilters(const cli::Arguments& o)
{
    // A year of 0 stands for all years.
    const long long year = o.Integer("--year", 0, 9999).value_or(0);
    if (year != 0 && year < YearList::kFirstYear) {
        throw UsageError("--year must be 0 (all years) or from 2002 on");
    }
    AnalysisFilters f;
    // yearSel counts years after 2001, as DatePasses expects: 2024 gives 23.
    f.yearSel = year == 0 ? 0 : static_cast<int>(year - 2001);
    f.monthSel = static_cast<int>(o.Integer("--month", 0, 12).value_or(0));
    f.filtrDenVTydnu = static_cast<int>(o.Integer("--weekday", 0, 9).value_or(0));
    f.filtrAnalyzaPasmo = static_cast<int>(o.Integer("--band", 0, 3).value_or(0));
    // Without --start-day and --next-day, the billing month is the calendar month.
    f.uctStart = static_cast<int>(o.Integer("--start-day", 1, 31).value_or(1));
    f.uctStartNext = static_cast<int>(o.Integer("--next-day", 1, 31).value_or(1));
    if (const auto from = o.Value("--from")) {
        f.fromDate = ParseCzechDate(*from);
    }
    if (const auto to = o.Value("--to")) {
        f.toDate = ParseCzechDate(*to);
    }
    // A date of 0 means no bound. --from 1.2.2024 (20240201) with --to 31.1.2024 (20240131) is
    // refused.
    if (f.fromDate != 0 && f.toDate != 0 && f.fromDate > f.toDate) {
        // ParseCzechDate never returns 0, so two nonzero dates mean both options were given and
        // both values exist here.
        throw UsageError("--from " + *o.Value("--from") + " is after --to " + *o.Value("--to"));
    }
    return f;
}

// Shared by report and export, so both accept exactly the options that ParseFilters reads.
void AddFilterOptions(cli::CommandSpec& command)
{
    command.Option("--year", "Y", "0 all years, else 2002 on")
        .Option("--month", "0..12", "0 all months")
        .Option("--weekday", "0..9", "1 Monday .. 7 Sunday, 8 workdays, 9 weekend")
        .Option("--band", "0..3", "1 peak, 2 off-peak, 3 night")
        .Option("--start-day", "D", "first day of the billing month (1)")
        .Option("--next-day", "D", "first day of the next one (1)")
        .Option("--from", "D.M.YYYY", "the first day counted")
        .Option("--to", "D.M.YYYY", "the last day counted");
}

int Export(const cli::Arguments& o)
{
    const AnalysisFilters f = ParseFilters(o);
    CliPrompts prompts;
    // Written while the log is read, a connection at a time, and put in place only when both went well.
    PosixExportFile file;
    // The output file is opened before the log is read, so a bad output path fails before any work
    // is done.
    if (!file.Open(*o.Value("-o"))) {
        prompts.ShowMessage(msg::kLogWriteFailed, msg::kTitleError, MessageIcon::Error);
        return kFailure;
    }
    CsvExport csv(f, file);
    LogBook book;
    // The CSV is attached before LoadLog because its rows are written while the log is read.
    csv.Attach(book);
    TarimetrSettings settings;
    if (LoadLog(*o.Value("--log"), book, settings, prompts) == LogLoadResult::Failed) {
        prompts.ShowMessage(msg::kLogLoadFailed, msg::kTitleError, MessageIcon::Error);
        return kFailure;
    }
    // Finish runs first, and Commit is not tried when Finish fails.
    if (!csv.Finish() || !file.Commit()) {
        prompts.ShowMessage(msg::kLogWriteFailed, msg::kTitleError, MessageIcon::Error);
        return kFailure;
    }
    const AnalysisTotals t = csv.Totals();
    std::cout << csv.Connections() << " connections, " << AnalysisTimeText(t.seconds) << ", "
              << AnalysisPriceText(t.price) << "\n";
    return 0;
}

int Report(const cli::Arguments& o)
{
    const AnalysisFilters f = ParseFilters(o);

    LogBook book;
    AnalysisTally tally(f);
    // The tally is fed each segment as LoadLog reads the log. It is captured by reference and
    // lives until its totals are taken below.
    book.onSegment = [&tally](const ConnectionSegment& s) { tally.Add(s); };
    TarimetrSettings settings;
    CliPrompts prompts;
    const LogLoadResult loaded = LoadLog(*o.Value("--log"), book, settings, prompts);
    // Only Failed stops the command; every other load result goes on to the report.
    if (loaded == LogLoadResult::Failed) {
        prompts.ShowMessage(msg::kLogLoadFailed, msg::kTitleError, MessageIcon::Error);
        return kFailure;
    }
    const AnalysisTotals t = tally.Totals();
    // The JSON gives raw hal and seconds beside the texts. old_records shows whether loading set
    // the book's oldRecordSeen.
    if (o.Has("--json")) {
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

int Holidays(const cli::Arguments& args)
{
    // Positionals("YEAR", 1, 1) in main requires exactly one argument, so front() has an element.
    const auto year = cli::ParseInteger(args.Positional().front(), 1, 9999);
    if (!year) {
        throw UsageError("YEAR wants a number from 1 to 9999, not \"" + args.Positional().front() + "\"");
    }
    for (int m = 1; m <= 12; ++m) {
        // Every month is tried up to day 31, and ValidDate drops days that do not exist before
        // IsHoliday is asked.
        for (int d = 1; d <= 31; ++d) {
            if (ValidDate(static_cast<int>(*year), m, d) && IsHoliday(static_cast<int>(*year), m, d)) {
                std::printf("%04lld-%02d-%02d\n", *year, m, d);
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The Required options declared here are the ones the command functions dereference without
    // checking.
    cli::Parser parser("tarimetr-cli", PROJECT_VERSION_STRING);
    parser.AddCommand("price", "re-price one connection as the log analysis does")
        .Required("--date", "YYYY-MM-DD", "the day it started")
        .Required("--start", "HH:MM:SS", "the time it started")
        .Required("--duration", "H:MM:SS", "how long it lasted")
        .Required("--program", "P", "price programme 1..5")
        .Option("--iprogram", "I", "Internet programme 0..5 (0 none)")
        .Flag("--json", "as JSON");
    parser.AddCommand("simulate", "run the live stopwatch from Start to Stop")
        .Required("--start", "\"YYYY-MM-DD HH:MM:SS\"", "the moment of Start")
        .Required("--seconds", "N", "seconds until Stop")
        .Required("--program", "P", "price programme 1..5")
        .Option("--iprogram", "I", "Internet programme 0..5 (0 none)")
        .Flag("--holiday", "tick the holiday box")
        .Option("--log", "FILE", "append the connection to this log")
        .Flag("--json", "as JSON");
    auto& report = parser.AddCommand("report", "analyse a log").Required("--log", "FILE", "the log");
    AddFilterOptions(report);
    report.Flag("--json", "as JSON");
    auto& exportCsv = parser.AddCommand("export", "the connections of a log as CSV for a spreadsheet")
                          .Required("--log", "FILE", "the log")
                          .Required("-o,--output", "FILE.csv", "the CSV file to write");
    AddFilterOptions(exportCsv);
    parser.AddCommand("holidays", "the public holidays of a year").Positionals("YEAR", 1, 1);

    // Commands are matched by name, and anything else reaches Holidays, the only other registered
    // command.
    return cli::Main(parser, argc, argv, [](const cli::Arguments& args) {
        if (args.Command() == "price") {
            return Price(args);
        }
        if (args.Command() == "simulate") {
            return Simulate(args);
        }
        if (args.Command() == "report") {
            return Report(args);
        }
        if (args.Command() == "export") {
            return Export(args);
        }
        return Holidays(args);
    });
}
