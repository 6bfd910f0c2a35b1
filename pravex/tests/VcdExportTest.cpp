/*
 * Checks the VCD export from two sides: the timescale chosen for a sample rate, and the text
 * WriteVcd puts in the file. ChooseVcdTimescale picks a unit and a number of units per sample. It
 * is exact when the sample period is a whole number of units; otherwise it uses a finer unit in
 * which TimeOf computes each timestamp. WriteVcd writes one $var per shown line and the initial
 * values, then a timestamp only where a line changes, and ends with the capture's end time. Each
 * test fills an Analyzer by hand, exports into a temporary folder and searches the text.
 */
#include <pravex/VcdExport.h>
#include <testing/FileSizeLimit.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pravex {
namespace {

// Each case fixes the unit and the exactness for one rate. For example, 2e9 S/s has a 500 ps
// period, which is five whole units of 100 ps. An inexact scale must still give 100 to 1000 units
// per sample, so a timestamp's rounding to a whole unit stays within about one percent of a
// period.
TEST(VcdTimescale, ExactWhereThePeriodAllowsElseFine)
{
    const struct
    {
        double Rate;
        const char* Unit;
        double UnitsPerSample;
        bool Exact;
    } cases[] = {
        {1e6, "1 us", 1, true},
        {1.0, "1 s", 1, true},
        {250000.0, "1 us", 4, true},
        {3e8, "10 ps", 0, false},
        {750000.0, "10 ns", 0, false},
        {2e9, "100 ps", 5, true},
        {1e-3, "1 s", 1000, true},
        {961360.0, "10 ns", 0, false},
        // Full-speed simulated rates: a few hundred units a sample, never femtoseconds by the thousand.
        {812345678.25, "10 ps", 0, false},
        {2.5e9, "100 ps", 4, true},
    };
    for (const auto& c : cases) {
        const VcdTimescale scale = ChooseVcdTimescale(c.Rate);
        EXPECT_EQ(scale.Unit, c.Unit) << c.Rate;
        EXPECT_EQ(scale.Exact, c.Exact) << c.Rate;
        if (c.Exact) {
            // UnitsPerSample is compared only for exact scales. For an inexact one it is
            // fractional, about 133.3 for 750 kS/s, and only its bounds are checked.
            EXPECT_EQ(scale.UnitsPerSample, c.UnitsPerSample) << c.Rate;
        }
        EXPECT_GE(scale.UnitsPerSample, c.Exact ? 1.0 : 100.0) << c.Rate;
        EXPECT_LE(scale.UnitsPerSample, 1000.0) << c.Rate;
    }
    // 750 kS/s in tens of nanoseconds: sample 3 lies at 4 us exactly, sample 1 at 1330 ns.
    const VcdTimescale odd = ChooseVcdTimescale(750000.0);
    // The 4/3 us period is 133.33 units of 10 ns. Three samples come to exactly 400 units, while
    // one sample lands on the whole unit 133.
    EXPECT_EQ(odd.TimeOf(3), 400);
    EXPECT_EQ(odd.TimeOf(1), 133);
}

// With the sample count given, each rate is checked at both a moderate and the largest buffer.
// TimeOf(samples) must exceed the timestamp before it, and multiplied by UnitSeconds it must match
// samples / rate within one part in a million.
TEST(VcdTimescale, TheLastTimestampFitsAndKeepsTheDuration)
{
    // Periods just under 1 ms (and a tenth, a hundredth of that) used to pass for whole femtoseconds.
    for (const double rate : {1000.11, 1042.0, 1050.37, 1084.2, 100.011, 108.42, 10.0011, 10.842, 1e-3, 961360.0}) {
        for (const std::int64_t samples : {std::int64_t{100000}, std::int64_t{kMaxBufferSize}}) {
            const VcdTimescale scale = ChooseVcdTimescale(rate, samples);
            const std::int64_t end = scale.TimeOf(samples);
            EXPECT_GT(end, scale.TimeOf(samples - 1)) << rate << " " << scale.Unit;
            const double seconds = static_cast<double>(end) * scale.UnitSeconds;
            EXPECT_NEAR(seconds, static_cast<double>(samples) / rate, 1e-6 * static_cast<double>(samples) / rate)
                << rate << " " << scale.Unit;
        }
    }
    // Such a rate gets a coarse inexact unit rather than an overflowing exact one.
    const VcdTimescale band = ChooseVcdTimescale(1000.11);
    // Its period of about 999.89 us is about 999.89 units of 1 us, inside the 100 to 1000 band.
    EXPECT_EQ(band.Unit, "1 us");
    EXPECT_FALSE(band.Exact);
}

TEST(WriteVcd, LogicalOrderChangesOnlyAndAFinalTimestamp)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 5;
    // Slots in ring order; logical sample 1 is slot 4 (RingStart 4).
    analyzer.State.SampleBuffer = {0x03, 0x03, 0x00, 0x01, 0x01, 0, 0};
    // BufferSize is 5, and the two trailing zeros lie past it. RingStart 4 makes index 3 logical
    // sample 1, so logical order reads indices 3, 4, 0, 1, 2.
    analyzer.State.RingStart = 4;
    analyzer.State.SampleRate = 1e6;
    analyzer.State.Graph.Lines[1].Name = "my clk";
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::DataLines, dir / "a.vcd", &error)) << error;
    const std::string text = testsupport::ReadFile(dir / "a.vcd");

    EXPECT_NE(text.find("$timescale 1 us $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ! d0 $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 \" my_clk $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ( d7 $end"), std::string::npos);
    // Logical order: 01 01 03 03 00 -> d1 rises at 2 us, both fall at 4 us, the end at 5 us.
    const auto body = text.substr(text.find("$enddefinitions $end\n") + 21);
    // The body starts after the 21 characters of "$enddefinitions $end\n". #0 with $dumpvars gives
    // every wire's first value (only d0 high), a timestamp follows only where something changes,
    // and a bare #5 marks the end of the five-sample capture.
    EXPECT_EQ(body, "#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n$end\n#2\n1\"\n#4\n0!\n0\"\n#5\n");
}

TEST(WriteVcd, NamesAreSingleUniqueTokens)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 2;
    analyzer.State.SampleBuffer = {0, 1, 0, 0};
    analyzer.State.SampleRate = 1e6;
    // These names would break the one-token name field or repeat. Spaces, tabs and '$' become '_',
    // an accented letter loses its accent, and an empty name falls back to d plus its bit index
    // (d3). A name already taken gets _2.
    const char* given[8] = {"$end", "a b", "a_b", "", "d3", "tab\there", "x$y", "Čas"};
    for (std::size_t n = 0; n < 8; ++n)
        analyzer.State.Graph.Lines[n].Name = given[n];
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::DataLines, dir / "n.vcd", nullptr));
    const std::string text = testsupport::ReadFile(dir / "n.vcd");

    std::vector<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only $var lines are parsed. Each must split on whitespace into exactly $var, wire, 1,
        // the identifier, the name and $end, which fails if a name still holds whitespace.
        if (line.rfind("$var ", 0) != 0)
            continue;
        std::istringstream tokens(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(tokens), {}};
        ASSERT_EQ(words.size(), 6u) << line;
        EXPECT_EQ(words[5], "$end") << line;
        names.push_back(words[4]);
    }
    const std::vector<std::string> expected{"_end", "a_b", "a_b_2", "d3", "d3_2", "tab_here", "x_y", "Cas"};
    EXPECT_EQ(names, expected);
    // Renamed wires (a suffix included) say their own name in a comment; a name kept as it was needs none.
    EXPECT_NE(text.find("$comment Cas: \\u010Cas $end\n"), std::string::npos);
    EXPECT_NE(text.find("$comment a_b: a b $end\n"), std::string::npos);
    EXPECT_NE(text.find("$comment tab_here: tab here $end\n"), std::string::npos);
    EXPECT_NE(text.find("$comment a_b_2: a_b $end\n"), std::string::npos);
    EXPECT_NE(text.find("$comment x_y: x$y $end\n"), std::string::npos); // a "$" inside a word ends nothing
    EXPECT_NE(text.find("$comment _end: \\u0024end $end\n"), std::string::npos);
    // Not one byte outside printable ASCII: readers refuse the whole file for one.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7F)) << static_cast<int>(static_cast<unsigned char>(c));
}

TEST(WriteVcd, AccentedNamesBecomeAsciiLetters)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 2;
    analyzer.State.SampleBuffer = {0, 1, 0, 0};
    analyzer.State.SampleRate = 1e6;
    const char* given[8] = {"Příliš", "žluťoučký", "kůň", "úpěl", "ďábelské", "ódy", "ČAS", "Ж€"};
    for (std::size_t n = 0; n < 8; ++n)
        analyzer.State.Graph.Lines[n].Name = given[n];
    testsupport::TempDir dir;
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::DataLines, dir / "c.vcd", nullptr));
    const std::string text = testsupport::ReadFile(dir / "c.vcd");
    for (const char* wire : {" ! Prilis $end", " \" zlutoucky $end", " # kun $end", " $ upel $end", " % dabelske $end",
                             " & ody $end", " ' CAS $end", " ( __ $end"})
        EXPECT_NE(text.find(wire), std::string::npos) << wire;
    EXPECT_NE(text.find("$comment __: \\u0416\\u20AC $end"), std::string::npos);
    EXPECT_NE(text.find("$comment Prilis: P\\u0159\\u00EDli\\u0161 $end"), std::string::npos);
}

TEST(WriteVcd, StatusLinesAreTheFiveNamedWires)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 2;
    analyzer.State.SampleBuffer = {0x07, 0x80, 0, 0};
    // At 1 kS/s the scale gives one unit per sample, so sample 1 is written at #1 and the end at
    // #2.
    analyzer.State.SampleRate = 1e3;
    testsupport::TempDir dir;
    // StatusLines mode declares the five named wires and no dN wire. Busy is bit 7 and has the
    // identifier '(' that d7 has in data mode.
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::StatusLines, dir / "s.vcd", nullptr));
    const std::string text = testsupport::ReadFile(dir / "s.vcd");
    for (const char* name : {"Err", "Sel", "PE", "ACK", "Busy"})
        EXPECT_NE(text.find(std::string(" ") + name + " $end"), std::string::npos) << name;
    EXPECT_EQ(text.find(" d0 "), std::string::npos);
    // Bits 0..2 changed too, but only Busy is a shown line.
    EXPECT_NE(text.find("#1\n1(\n#2\n"), std::string::npos);
}

TEST(WriteVcd, AFailedExportKeepsTheEarlierFileWhole)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 100000;
    // Even samples are 0xFF and odd ones 0, so all eight wires change at every one of the 100000
    // samples. The text runs far past the 4096-byte limit.
    analyzer.State.SampleBuffer.assign(100000 + kBufferMargin, 0);
    for (std::size_t i = 0; i < 100000; i += 2)
        analyzer.State.SampleBuffer[i] = 0xFF;
    analyzer.State.SampleRate = 1e6;
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.vcd", "earlier export\n");
    std::string error;
    {
        // Far below the export's size: the write fails part way, as on a full disk.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(WriteVcd(analyzer, InputMode::DataLines, dir / "a.vcd", &error));
    }
    // The error starts with the target path. The old content survives, and the folder holds only
    // that one file, so no partial output is left beside it.
    EXPECT_EQ(error.rfind((dir / "a.vcd").string() + ": ", 0), 0u) << error;
    EXPECT_EQ(testsupport::ReadFile(dir / "a.vcd"), "earlier export\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace pravex
