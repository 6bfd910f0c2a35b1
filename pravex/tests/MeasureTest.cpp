#include <pravex/Measure.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pravex {
namespace {

/// Samples from a picture of line `bit`: "0011" gives four samples, the line high in the last two.
std::vector<std::uint8_t> Line(const std::string& levels, int bit = 0)
{
    std::vector<std::uint8_t> out;
    for (const char c : levels)
        out.push_back(c == '1' ? static_cast<std::uint8_t>(1u << bit) : 0);
    return out;
}

struct MeasureCase
{
    const char* Name;
    const char* Levels;
    std::int64_t From, To;
    std::int64_t Rising, Falling;
    std::int64_t HighCount, HighMin, HighMax;
    std::int64_t LowCount, LowMin, LowMax;
    std::int64_t PeriodCount, PeriodSum;
    std::int64_t HighSamples;
};

void PrintTo(const MeasureCase& c, std::ostream* os)
{
    *os << c.Name;
}

class MeasureRangeTest : public testing::TestWithParam<MeasureCase>
{};

TEST_P(MeasureRangeTest, CountsEdgesAndCompleteRunsInsideTheRange)
{
    const MeasureCase& c = GetParam();
    // Line 5 carries the picture, the other lines a fast toggle that must not leak into it.
    std::vector<std::uint8_t> data = Line(c.Levels, 5);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(data[i] | (i % 2 ? 0xDF : 0));
    const auto figures =
        MeasureRange(CaptureSamples(data.data(), static_cast<std::int64_t>(data.size()), 1), c.From, c.To);
    const ChannelFigures& f = figures[5];
    EXPECT_EQ(f.Bit, 5);
    EXPECT_EQ(f.Rising, c.Rising);
    EXPECT_EQ(f.Falling, c.Falling);
    EXPECT_EQ(f.High.Count, c.HighCount);
    EXPECT_EQ(f.Low.Count, c.LowCount);
    if (c.HighCount > 0) {
        EXPECT_EQ(f.High.Min, c.HighMin);
        EXPECT_EQ(f.High.Max, c.HighMax);
    }
    if (c.LowCount > 0) {
        EXPECT_EQ(f.Low.Min, c.LowMin);
        EXPECT_EQ(f.Low.Max, c.LowMax);
    }
    EXPECT_EQ(f.Period.Count, c.PeriodCount);
    EXPECT_EQ(f.Period.Sum, c.PeriodSum);
    EXPECT_EQ(f.HighSamples, c.HighSamples);
    // The toggling neighbour changes at every sample of the range.
    const std::int64_t span = std::max<std::int64_t>(
        0, std::min<std::int64_t>(c.To, static_cast<std::int64_t>(data.size())) - std::max<std::int64_t>(c.From, 0));
    EXPECT_EQ(figures[0].Rising + figures[0].Falling, std::max<std::int64_t>(span - 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureRangeTest,
                         testing::Values(
                             // Edges at 2 (rise), 5 (fall), 7 (rise), 9 (fall).
                             MeasureCase{"WholeCapture", "0011100110", 0, 10, 2, 2, 2, 2, 3, 1, 2, 2, 1, 5, 5},
                             // The rise at 3 needs sample 2, which is outside: only the edges at 5 and 7 count.
                             MeasureCase{"EdgeNeedsBothSamplesInside", "0011100110", 3, 8, 1, 1, 0, 0, 0, 1, 2, 2, 0, 0,
                                         3},
                             // The first and last runs are cut by the range and are no widths.
                             MeasureCase{"OpenRunsAreNoWidths", "1100110011", 0, 10, 2, 2, 1, 2, 2, 2, 2, 2, 1, 4, 6},
                             MeasureCase{"ConstantLine", "1111111", 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
                             MeasureCase{"EmptyRange", "0101", 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                             MeasureCase{"RangeClampedToTheCapture", "0110", -5, 99, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0, 2},
                             // Every sample an edge: one-sample runs, a two-sample period.
                             MeasureCase{"FastestToggle", "010101", 0, 6, 3, 2, 2, 1, 1, 2, 1, 1, 2, 4, 3}),
                         [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.Name); });

TEST(MeasureRange, FrequencyAndDutyFromTheFigures)
{
    const auto data = Line("0011100110");
    const auto f = MeasureRange(CaptureSamples(data.data(), 10, 1), 0, 10)[0];
    ASSERT_TRUE(f.Frequency(1000.0));
    EXPECT_DOUBLE_EQ(*f.Frequency(1000.0), 200.0); // one period of 5 samples at 1 kHz
    EXPECT_DOUBLE_EQ(*f.Duty(), 0.5);
    EXPECT_FALSE(f.Frequency(0.0));

    const auto quiet = MeasureRange(CaptureSamples(data.data(), 10, 1), 0, 4)[0];
    EXPECT_FALSE(quiet.Frequency(1000.0)); // no period
    EXPECT_DOUBLE_EQ(*quiet.Duty(), 0.5);
    EXPECT_FALSE(MeasureRange(CaptureSamples(data.data(), 10, 1), 4, 4)[0].Duty());
}

TEST(MeasureRange, LogicalOrderStartsAtTheRingStart)
{
    // Physical slots hold "0110|0011": the capture starts at slot 5, so it reads "00110110".
    const auto physical = Line("01100011");
    const CaptureSamples samples(physical.data(), 8, 5);
    std::string read;
    for (std::int64_t k = 0; k < samples.Size(); ++k)
        read += samples[k] ? '1' : '0';
    EXPECT_EQ(read, "00110110");
    const auto f = MeasureRange(samples, 0, 8)[0];
    EXPECT_EQ(f.Rising, 2);  // at 2 and 5
    EXPECT_EQ(f.Falling, 2); // at 4 and 7
    EXPECT_EQ(f.Period.Sum, 3);
    EXPECT_EQ(f.High.Sum, 4);
    EXPECT_EQ(f.Low.Sum, 1);
}

TEST(NearestEdge, LooksOutwardsWithinItsRange)
{
    // Edges at 4, 8 and 12.
    const auto data = Line("0000111100001111");
    const CaptureSamples samples(data.data(), 16, 1);
    const struct
    {
        std::int64_t At, Low, High;
        std::optional<std::int64_t> Edge;
    } cases[] = {
        {6, 0, 16, 4},             // a tie goes to the earlier edge
        {7, 0, 16, 8},             //
        {4, 0, 16, 4},             // on the edge itself
        {0, 0, 16, 4},             // from the start of the capture
        {15, 0, 16, 12},           //
        {6, 9, 16, 12},            // the range hides 4 and 8
        {6, 5, 8, std::nullopt},   // 8 needs sample 8, outside the range
        {6, 5, 9, 8},              //
        {3, 4, 8, std::nullopt},   // 4 needs sample 3, outside the range
        {99, 0, 99, 12},           // a position past the end looks from the end
        {6, 10, 10, std::nullopt}, // an empty range
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestEdge(samples, 0, c.At, c.Low, c.High), c.Edge) << c.At << " in " << c.Low << ".." << c.High;
    EXPECT_EQ(NearestEdge(samples, 1, 6, 0, 16), std::nullopt); // line 1 never changes
}

TEST(PulseAt, WidthPeriodAndDutyOfThePulseUnderASample)
{
    // Edges at 2 (rise), 5 (fall), 7 (rise), 9 (fall).
    const auto data = Line("0011100110");
    const CaptureSamples samples(data.data(), 10, 1);
    const struct
    {
        std::int64_t At;
        bool High;
        std::optional<std::int64_t> Width, Period;
        std::optional<double> Duty;
    } cases[] = {
        {3, true, 3, 5, 0.6},                       // high 2..5, next rise at 7
        {2, true, 3, 5, 0.6},                       // the edge sample belongs to the pulse it starts
        {6, false, 2, 4, 0.5},                      // low 5..7, next fall at 9
        {0, false, std::nullopt, std::nullopt, {}}, // starts before the capture
        {8, true, 2, std::nullopt, {}},             // no like edge after it
    };
    for (const auto& c : cases) {
        const PulseFigures pulse = PulseAt(samples, 0, c.At);
        EXPECT_EQ(pulse.High, c.High) << c.At;
        EXPECT_EQ(pulse.Width(), c.Width) << c.At;
        EXPECT_EQ(pulse.Period(), c.Period) << c.At;
        EXPECT_EQ(pulse.Duty(), c.Duty) << c.At;
    }
    // The search limit keeps a quiet line from walking the whole capture.
    const PulseFigures near = PulseAt(samples, 0, 4, 1);
    EXPECT_EQ(near.Start, std::nullopt); // 2 is two samples back
    EXPECT_EQ(near.End, 5);
    EXPECT_EQ(PulseAt(samples, 0, 3, 1).Start, 2);
    EXPECT_EQ(PulseAt(samples, 0, 3, 1).End, std::nullopt);
}

TEST(PulseText, ReadOutUnitsAndUnknownParts)
{
    const auto data = Line("0011100110");
    const CaptureSamples samples(data.data(), 10, 1);
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 3), 1e6), "H šířka 3 us, perioda 5 us, f 200 kHz, střída 60 %");
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 6), 2.0), "L šířka 1 s, perioda 2 s, f 0.5 Hz, střída 50 %");
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 8), 1e3), "H šířka 2 ms, perioda ?, f ?, střída ?");
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 3), 0.0), "H šířka ?, perioda ?, f ?, střída 60 %");
    // At the rates of today's devices: nanoseconds and picoseconds, gigahertz.
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 3), 1e9), "H šířka 3 ns, perioda 5 ns, f 200 MHz, střída 60 %");
    EXPECT_EQ(PulseText(PulseAt(samples, 0, 6), 1e10), "L šířka 200 ps, perioda 400 ps, f 2.5 GHz, střída 50 %");
}

TEST(ReportedName, ChannelNameElseTheLineName)
{
    TGraph graph;
    graph.Lines[3].Name = "Čas";
    EXPECT_EQ(ReportedName(graph, InputMode::StatusLines, 3), "Čas");
    EXPECT_EQ(ReportedName(graph, InputMode::StatusLines, 7), "Busy");
    EXPECT_EQ(ReportedName(graph, InputMode::DataLines, 7), "d7");
}

} // namespace
} // namespace pravex
