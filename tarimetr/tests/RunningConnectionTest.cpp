// The running-connection file as the next start reads it: what it keeps, and what it makes of a
// damaged file or of values no run can have written.
#include "TestSupport.h"

#include <tarimetr/RunningConnection.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

using namespace tarimetr;
using Verdict = RunningConnectionFile::Verdict;

namespace {

/// Sunday 1 March 2026 20:00:00 to 20:12:34, Prague; the next start is the following morning.
struct Saved
{
    // Start and the next run's time, built by test::PragueTime from the local times named above.
    std::int64_t start = test::PragueTime(2026, 3, 1, 20, 0, 0);
    std::int64_t now = test::PragueTime(2026, 3, 2, 9, 0, 0);
    // Ends 754 s after the start. Programmes 3 and 1, the holiday flag set, live price 1234, and a
    // rule with logging on, a log path, the short rule off and a limit of 90. The tests below edit
    // the text as "program=3\niProgram=1", "holiday=1" and "log=/logs".
    RunningConnection connection{start, start + 754, 3, 1, true, 1234, LoggingRule{true, "/logs/p.txt", false, 90}};
    std::string text = FormatRunningConnection(connection);

    // Replaces the first occurrence only. from must occur, because find otherwise gives npos and
    // std::string::replace throws std::out_of_range for it.
    std::string Replaced(const std::string& from, const std::string& to) const
    {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    }
};

} // namespace

TEST(RunningConnection, KeepsTheLoggingRuleOfItsRunWithAnyLogPath)
{
    Saved saved;
    // A backslash, a newline and an equals sign must all survive the round trip through the file's
    // text.
    saved.connection.rule->logFile = "/home/ana/a\\b\nc=d.txt";
    // The default settings differ from the saved rule in its fields; for a whole file they must
    // not be used.
    TarimetrSettings settings; // logging off, another log: the file's rule wins
    const RunningConnectionFile back =
        ReadRunningConnection(FormatRunningConnection(saved.connection), settings, saved.now);
    ASSERT_EQ(back.verdict, Verdict::Whole);
    ASSERT_TRUE(back.connection.rule);
    EXPECT_TRUE(back.connection.rule->logging);
    EXPECT_EQ(back.connection.rule->logFile, "/home/ana/a\\b\nc=d.txt");
    EXPECT_FALSE(back.connection.rule->shortRule);
    EXPECT_EQ(back.connection.rule->shortLimit, 90u);
}

struct RefusedCase
{
    const char* name;
    const char* from;
    std::string to;
    // The exact text the reader must give as the reason.
    const char* problem;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedValues : public ::testing::TestWithParam<RefusedCase>
{};

// Values the stopwatch cannot have written are refused, so that nothing impossible reaches the log;
// the extreme ones must not overflow on the way.
TEST_P(RefusedValues, AreRefusedWithTheValueNamed)
{
    Saved saved;
    const RefusedCase& c = GetParam();
    // A replacement such as "start=" to "start=-3600\nx=" writes the new value and pushes the old
    // one onto a line of its own under the key x. Only the tested value changes.
    const std::string text = saved.Replaced(c.from, c.to);
    const RunningConnectionFile file = ReadRunningConnection(text, TarimetrSettings{}, saved.now);
    EXPECT_EQ(file.verdict, Verdict::Refused) << text;
    EXPECT_EQ(file.problem, c.problem);
}

// The int64 extremes, fed in as start and lastSeen.
const std::string kMin = std::to_string(std::numeric_limits<std::int64_t>::min());
const std::string kMax = std::to_string(std::numeric_limits<std::int64_t>::max());

// Only the end that can still be shown as a date names it in the message; the int64 maximum gives
// the message without one. For the end before start, the given value lies before the saved start.
INSTANTIATE_TEST_SUITE_P(
    RunningConnection, RefusedValues,
    ::testing::Values(
        RefusedCase{"start in 1969", "start=", "start=-3600\nx=", "začátek před únorem 2002"},
        RefusedCase{"start in January 2002",
                    "start=", "start=" + std::to_string(1012518000 - 86400) + "\nx=", "začátek před únorem 2002"},
        RefusedCase{"start the smallest number", "start=", "start=" + kMin + "\nx=", "začátek před únorem 2002"},
        RefusedCase{"end in 2101",
                    "lastSeen=", "lastSeen=4133977200\nx=", "konec 1.1.2101 0:00:00 je pozdější než nynější čas"},
        RefusedCase{"end the largest number",
                    "lastSeen=", "lastSeen=" + kMax + "\nx=", "konec je pozdější než nynější čas"},
        RefusedCase{"end before start", "lastSeen=", "lastSeen=1700000000\nx=", "konec je dřív než začátek"},
        RefusedCase{"programme 0", "program=3", "program=0", "neznámý cenový program 0"},
        RefusedCase{"programme 6", "program=3", "program=6", "neznámý cenový program 6"},
        RefusedCase{"Internet programme -1", "iProgram=1", "iProgram=-1", "neznámý internetový program -1"},
        RefusedCase{"Internet programme 9", "iProgram=1", "iProgram=9", "neznámý internetový program 9"}));

// Damage that leaves the start and the end readable still gives the connection; what is missing is
// taken from the settings or worked out, as the log's reader would.
TEST(RunningConnection, DamageBesideAReadableStartAndEndIsPatched)
{
    Saved saved;
    TarimetrSettings settings;
    // Programmes and rule differ from the file's, so it shows which values come from the settings.
    settings.cenovyProgram = 4;
    settings.internetovyCenovyProgram = 0;
    settings.protokolovat = 1;
    settings.soubor = "/settings/p.txt";
    settings.kratka = 1;
    settings.delka = 50;

    const auto read = [&](const std::string& text) { return ReadRunningConnection(text, settings, saved.now); };
    {
        SCOPED_TRACE("programmes and price unreadable");
        // Cutting at "price" drops the price line and everything after it, and both programme
        // values become unreadable. The start and end stay readable.
        const RunningConnectionFile f =
            read(saved.Replaced("program=3\niProgram=1", "program=x\niProgram=").substr(0, saved.text.find("price")));
        ASSERT_EQ(f.verdict, Verdict::Patched);
        // Both programmes come from the settings, and the price is worked out again from the
        // start, the end and programme 4.
        EXPECT_EQ(f.connection.program, 4);
        EXPECT_EQ(f.connection.iProgram, 0);
        // As `tarimetr-cli price --date 2026-03-01 --start 20:00:00 --duration 0:12:34 --program 4` prices it.
        EXPECT_EQ(f.connection.livePrice, 619u);
        // The cut took the logging rule with it: the settings' rule it is.
        ASSERT_TRUE(f.connection.rule);
        EXPECT_EQ(f.connection.rule->logFile, "/settings/p.txt");
        EXPECT_TRUE(f.connection.rule->shortRule);
    }
    {
        SCOPED_TRACE("a damaged first line, a holiday flag of 2, a bad escape in the path");
        // A control byte in the first line, a holiday value that is neither 0 nor 1, and a "\q"
        // escape in the log path each count as damage. Readable programme and price stay, the flag
        // becomes false, and the log path comes from the settings.
        std::string text = saved.Replaced("tarimetr-spojeni 2", "tarimetr-spoj\x01ni 2");
        text.replace(text.find("holiday=1"), 9, "holiday=2");
        text.replace(text.find("log=/logs"), 9, "log=\\q");
        const RunningConnectionFile f = read(text);
        ASSERT_EQ(f.verdict, Verdict::Patched);
        EXPECT_EQ(f.connection.program, 3);
        EXPECT_EQ(f.connection.livePrice, 1234u);
        EXPECT_FALSE(f.connection.holidayFlag);
        EXPECT_EQ(f.connection.rule->logFile, "/settings/p.txt");
        EXPECT_FALSE(f.connection.rule->shortRule);
    }
    // Empty text, four zero bytes, a renamed start key, and a cut three characters into the
    // lastSeen value each leave the start or the end unreadable. That makes the file Damaged, not
    // Patched.
    for (const std::string& damaged : {std::string(), std::string("\0\0\0\0", 4), saved.Replaced("start=", "begin="),
                                       saved.text.substr(0, saved.text.find("lastSeen=") + 12)}) {
        EXPECT_EQ(read(damaged).verdict, Verdict::Damaged) << damaged;
    }
}

TEST(RunningConnection, MessagesNameTheFileAndWhatWasDone)
{
    Saved saved;
    RunningConnectionFile file;
    // An unreadable file gets its reason named and is said to be left untouched. A refused one has
    // its impossible value named.
    file.verdict = Verdict::Unreadable;
    file.problem = "chybí oprávnění ke čtení";
    EXPECT_EQ(RunningConnectionProblemText(file, "/d/bezici-spojeni.txt"),
              "Soubor s údaji o měřeném připojení (/d/bezici-spojeni.txt) nelze přečíst: chybí oprávnění ke čtení.\n"
              "Připojení, které program minule nedoměřil, proto nebylo zapsáno do protokolu. Soubor zůstal, jak byl.");
    file.verdict = Verdict::Refused;
    file.problem = "neznámý cenový program 0";
    EXPECT_EQ(RunningConnectionProblemText(file, "/d/bezici-spojeni.txt"),
              "Soubor s údaji o měřeném připojení (/d/bezici-spojeni.txt) obsahoval nemožné údaje (neznámý cenový "
              "program 0).\nPřipojení, které program minule nedoměřil, proto nebylo zapsáno do protokolu.");

    file.verdict = Verdict::Patched;
    file.connection = saved.connection;
    // 83:05:09 after the start, longer than the 78:59:59 the text gives as the log's limit.
    file.connection.lastSeen = saved.start + 83 * 3600 + 5 * 60 + 9;
    // A Patched file adds a line saying what was filled in from the settings. A Whole file names
    // the log of the connection's own rule, /logs/p.txt, even though /other/p.txt is passed.
    EXPECT_EQ(RecoveredConnectionText(file, "/logs/p.txt"),
              RecoveredConnectionText(file.connection) +
                  "\nPřipojení trvalo 83:05:09; protokol pojme nejvýše 78:59:59, s touto délkou je tedy zapsáno."
                  "\nSoubor s údaji o něm byl poškozený: co v něm chybělo, bylo doplněno podle nastavení programu.");
    file.verdict = Verdict::Whole;
    EXPECT_EQ(RecoveredConnectionText(file, "/other/p.txt"),
              RecoveredConnectionText(file.connection) +
                  "\nPřipojení trvalo 83:05:09; protokol pojme nejvýše 78:59:59, s touto délkou je tedy zapsáno."
                  "\nProtokol: /logs/p.txt");
}
