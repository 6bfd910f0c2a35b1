#include <pravex/VcdExport.h>
#include "TempDir.h"

#include <gtest/gtest.h>

namespace pravex {
namespace {

TEST(VcdTimescale, ExactWhereThePeriodAllowsElseFine)
{
    const struct
    {
        double Rate;
        const char* Unit;
        double UnitsPerSample;
        bool Exact;
    } cases[] = {
        {1e6, "1 us", 1, true},  {1.0, "1 s", 1, true},        {250000.0, "1 us", 4, true},
        {3e8, "1 ps", 0, false}, {750000.0, "1 ns", 0, false}, {2e9, "100 ps", 5, true},
    };
    for (const auto& c : cases) {
        const VcdTimescale scale = ChooseVcdTimescale(c.Rate);
        EXPECT_EQ(scale.Unit, c.Unit) << c.Rate;
        EXPECT_EQ(scale.Exact, c.Exact) << c.Rate;
        if (c.Exact)
            EXPECT_EQ(scale.UnitsPerSample, c.UnitsPerSample) << c.Rate;
        else
            EXPECT_GE(scale.UnitsPerSample, 1000.0) << c.Rate;
    }
    // 750 kS/s in nanoseconds: sample 3 lies at 4 us exactly, sample 1 at 1333 ns.
    const VcdTimescale odd = ChooseVcdTimescale(750000.0);
    EXPECT_EQ(odd.TimeOf(3), 4000);
    EXPECT_EQ(odd.TimeOf(1), 1333);
}

TEST(WriteVcd, LogicalOrderChangesOnlyAndAFinalTimestamp)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 5;
    // Slots in ring order; logical sample 1 is slot 4 (RingStart 4).
    analyzer.State.SampleBuffer = {0x03, 0x03, 0x00, 0x01, 0x01, 0, 0};
    analyzer.State.RingStart = 4;
    analyzer.State.SampleRate = 1e6;
    analyzer.State.Graph.Lines[1].Name = "my clk";
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::DataLines, dir / "a.vcd", &error)) << error;
    const std::string text = test::ReadFile(dir / "a.vcd");

    EXPECT_NE(text.find("$timescale 1 us $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ! d0 $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 \" my_clk $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ( d7 $end"), std::string::npos);
    // Logical order: 01 01 03 03 00 -> d1 rises at 2 us, both fall at 4 us, the end at 5 us.
    const auto body = text.substr(text.find("$enddefinitions $end\n") + 21);
    EXPECT_EQ(body, "#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n$end\n#2\n1\"\n#4\n0!\n0\"\n#5\n");
}

TEST(WriteVcd, StatusLinesAreTheFiveNamedWires)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 2;
    analyzer.State.SampleBuffer = {0x07, 0x80, 0, 0};
    analyzer.State.SampleRate = 1e3;
    test::TempDir dir;
    ASSERT_TRUE(WriteVcd(analyzer, InputMode::StatusLines, dir / "s.vcd", nullptr));
    const std::string text = test::ReadFile(dir / "s.vcd");
    for (const char* name : {"Err", "Sel", "PE", "ACK", "Busy"})
        EXPECT_NE(text.find(std::string(" ") + name + " $end"), std::string::npos) << name;
    EXPECT_EQ(text.find(" d0 "), std::string::npos);
    // Bits 0..2 changed too, but only Busy is a shown line.
    EXPECT_NE(text.find("#1\n1(\n#2\n"), std::string::npos);
}

} // namespace
} // namespace pravex
