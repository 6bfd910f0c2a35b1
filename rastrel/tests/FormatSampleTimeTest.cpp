#include <rastrel/FormatSampleTime.h>

#include <gtest/gtest.h>

#include <vector>

using rastrel::FormatSampleTime;

TEST(FormatSampleTime, UnitsStrictLimitsAndReadsPerSample)
{
    struct Case
    {
        std::int32_t n;
        double readTimeUs;
        std::int32_t period;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {100, 0.6666, 0, "66.66 us"},
        {2000, 0.6666, 0, "1.33 ms"},
        {1000, 1.0, 0, "1000.00 us"}, // exactly 1000 stays in the smaller unit
        {1001, 1.0, 0, "1.00 ms"},
        {1000000, 1.0, 0, "1000.00 ms"},
        {1000001, 1.0, 0, "1.00 s"},
        {0, 0.6666, 0, "0.00 us"},
        {-1, 0.6666, 0, "-0.67 us"}, // an unset mark
        {5, 0.5, 9, "25.00 us"},     // a sample is 1 + P reads
        {100, 1.0, 1, "200.00 us"},
        {100, 1.0, -5, "100.00 us"}, // a negative P does no discarded reads
        {32767, 1.0, 2147483647, "70366596.69 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSampleTime(c.n, c.readTimeUs, c.period), c.expected)
            << c.n << " samples, " << c.readTimeUs << " us, P=" << c.period;
    }
}
