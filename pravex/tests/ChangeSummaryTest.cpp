/*
 * Checks ChangeSummary against a plain walk over the samples. Build takes a CaptureSamples, and
 * ChangesIn(first, last) must give the bits that differ between any two neighbouring samples
 * inside the range, clipped to the capture. The cases are random sparse captures of several sizes,
 * a single-sample glitch in a long quiet span, and Follow on an Analyzer, which in these asserts
 * takes in a new buffer only after CaptureSerial or RingStart changes.
 */
#include <pravex/ChangeSummary.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pravex {
namespace {

// Reference result: clips first to 0 and last to Size() - 1, then ORs each sample's XOR with the
// one before it. For samples 0x10, 0x11, 0x11 with first = -5 and last = 1, only k = 1 runs,
// giving 0x01.
std::uint8_t ChangesByHand(const CaptureSamples& samples, std::int64_t first, std::int64_t last)
{
    std::uint8_t changed = 0;
    // k starts one past the clipped first because each step compares against k - 1, so a range
    // holding fewer than two samples yields 0.
    for (std::int64_t k = std::max<std::int64_t>(first, 0) + 1; k <= std::min(last, samples.Size() - 1); ++k)
        changed = static_cast<std::uint8_t>(changed | (samples[k] ^ samples[k - 1]));
    return changed;
}

TEST(ChangeSummary, AgreesWithAWalkOverTheSamples)
{
    // Sparse changes (each line flips now and then), so that spans without a change are common too.
    std::mt19937 random(11);
    for (const std::int64_t size :
         {std::int64_t{1}, std::int64_t{31}, std::int64_t{32}, std::int64_t{1000}, std::int64_t{4099}}) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
        std::uint8_t value = 0;
        for (auto& byte : data) {
            // Each sample flips one random line with a chance of one in 64, so long spans with no
            // change occur alongside changing ones.
            if (random() % 64 == 0)
                value = static_cast<std::uint8_t>(value ^ (1u << (random() % 8)));
            byte = value;
        }
        const CaptureSamples samples(data.data(), size, size > 7 ? 7 : 1);
        ChangeSummary summary;
        summary.Build(samples);
        for (int n = 0; n < 3000; ++n) {
            // first runs from -20 to size + 19, so queries also start before the capture and end
            // past it.
            const auto first = static_cast<std::int64_t>(random() % static_cast<unsigned>(size + 40)) - 20;
            // Every third query is 0 to 3 samples long, which covers one-sample and empty spans;
            // the rest reach up to 1999.
            const std::int64_t length =
                n % 3 == 0 ? static_cast<std::int64_t>(random() % 4) : static_cast<std::int64_t>(random() % 2000);
            ASSERT_EQ(summary.ChangesIn(first, first + length), ChangesByHand(samples, first, first + length))
                << size << ": " << first << ".." << first + length;
        }
        EXPECT_EQ(summary.ChangesIn(0, size - 1), ChangesByHand(samples, 0, size - 1)) << size;
    }
}

TEST(ChangeSummary, AOneSampleGlitchInsideALongQuietSpanIsFound)
{
    // A glitch at 54321 flips bit 0 on the way in (54320 to 54321) and on the way out (54321 to
    // 54322).
    std::vector<std::uint8_t> data(100000, 0x10);
    data[54321] = 0x11;
    const CaptureSamples samples(data.data(), 100000, 1);
    ChangeSummary summary;
    summary.Build(samples);
    EXPECT_EQ(summary.ChangesIn(0, 99999), 0x01);
    EXPECT_EQ(summary.ChangesIn(54321, 54321), 0); // a single sample changes nothing
    EXPECT_EQ(summary.ChangesIn(54320, 54321), 0x01);
    // Starting at 54322 leaves out the pair 54321 to 54322, so the way out is not counted.
    EXPECT_EQ(summary.ChangesIn(54322, 99999), 0);
    EXPECT_EQ(summary.ChangesIn(0, 54320), 0);
}

TEST(ChangeSummary, FollowsTheCaptureTheAnalyzerHolds)
{
    Analyzer analyzer;
    analyzer.Settings.BufferSize = 1000;
    analyzer.State.SampleBuffer.assign(1000 + kBufferMargin, 0);
    ChangeSummary summary;
    summary.Follow(analyzer);
    EXPECT_EQ(summary.ChangesIn(0, 999), 0);

    // The buffer changes without a new CaptureSerial, so the Follow that comes next keeps the old
    // summary.
    analyzer.State.SampleBuffer[500] = 0x80;
    summary.Follow(analyzer); // the same capture as far as anyone said: the summary is kept
    EXPECT_EQ(summary.ChangesIn(0, 999), 0);
    ++analyzer.State.CaptureSerial;
    summary.Follow(analyzer);
    EXPECT_EQ(summary.ChangesIn(0, 999), 0x80);

    // Another ring start is another order of the same samples.
    analyzer.State.RingStart = 501;
    // With RingStart 501, these asserts place the 0x80 from buffer index 500 at position 0, so the
    // only change lies between positions 0 and 1.
    summary.Follow(analyzer);
    EXPECT_EQ(summary.ChangesIn(1, 999), 0);
    EXPECT_EQ(summary.ChangesIn(0, 1), 0x80);
}

} // namespace
} // namespace pravex
