#include "FakePort.h"
#include <rastrel/SampleTrace.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rastrel;

namespace {

// Records the interrupt calls together with the number of port reads done at that moment, which
// tells where the capture proper began and ended.
class RecordingInterrupts : public InterruptControl
{
public:
    explicit RecordingInterrupts(const FakePort& port) : m_port(port) {}
    void DisableInterrupts() override { calls.push_back({"disable", m_port.reads}); }
    void EnableInterrupts() override { calls.push_back({"enable", m_port.reads}); }

    struct Call
    {
        std::string what;
        std::int64_t readsBefore;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;

private:
    const FakePort& m_port;
};

} // namespace

TEST(ParseInputPort, TypedKeystrokeByKeystrokeFollowsEachText)
{
    struct Step
    {
        const char* text;
        std::uint16_t expected;
    };
    const std::vector<Step> steps = {
        {"2", 0x2},     {"27", 0x27},     {"278", 0x278},    {"", 0x278},
        {"G", 0x278},   {"0", 0x0},       {"0x", 0x0},       {"0x3", 0x3},
        {"0x3B", 0x3B}, {"0x3BC", 0x3BC}, {"12345", 0x2345}, {"  1f0", 0x1F0},
        {"xyz", 0x1F0}, {"3bcq", 0x3BC},  {"0X278", 0x278},  {"FFFFFFFFF378", 0xF378},
    };
    TracerState state;
    ASSERT_EQ(state.inputPort, 0x378);
    for (const auto& step : steps) {
        ParseInputPort(step.text, state);
        EXPECT_EQ(state.inputPort, step.expected) << "after \"" << step.text << "\"";
    }
}

TEST(ReadSampleSettings, ParsesLeadingDecimalsAndClampsTheChannel)
{
    struct Case
    {
        const char* delay;
        const char* rate;
        const char* channel;
        std::int32_t D, P;
        std::uint8_t mask;
    };
    const std::vector<Case> cases = {
        {"1000", "0", "1", 1000, 0, 0x01},
        {"  -5x", "+3", "8", -5, 3, 0x80},
        {"abc", "", "0", 0, 0, 0x01},
        {"12abc", "7 8", "-3", 12, 7, 0x01},
        {"", "x", "9", 0, 0, 0x80},
        {"0", "0", "200", 0, 0, 0x80},
        {"0", "0", "letters", 0, 0, 0x01},
        {"0", "0", "4", 0, 0, 0x08},
        {"99999999999", "-99999999999", "1", 2147483647, -2147483647 - 1, 0x01},
    };
    for (const auto& c : cases) {
        const SampleSettings s = ReadSampleSettings(c.delay, c.rate, c.channel);
        EXPECT_EQ(s.delay, c.D) << c.delay;
        EXPECT_EQ(s.period, c.P) << c.rate;
        EXPECT_EQ(s.triggerMask, c.mask) << c.channel;
    }
}

TEST(SampleTrace, StoresEveryReadAfterTheTriggerSpacedByOnePlusPReads)
{
    // Read n returns n: bit 0 changes between the two first reads of the trigger wait, so the
    // capture starts with read 3 (read 0 is the skipped quiet phase's reference).
    FakePort port([](std::int64_t n) { return static_cast<std::uint8_t>(n); });
    TracerState state;
    state.TraceBuffer.fill(0xEE);
    RecordingInterrupts irq(port);
    SampleTrace(port, state, 0, 2, 0x01, false, irq);

    for (int i = 0; i < TraceSize; ++i) {
        ASSERT_EQ(state.TraceBuffer[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(3 + 3 * i)) << i;
    }
    EXPECT_EQ(port.reads, 3 + 3 * TraceSize);
    const std::vector<RecordingInterrupts::Call> expected = {{"disable", 3}, {"enable", 3 + 3 * TraceSize}};
    EXPECT_EQ(irq.calls, expected);
}

TEST(SampleTrace, Win2000LeavesInterruptsAlone)
{
    FakePort port([](std::int64_t n) { return static_cast<std::uint8_t>(n); });
    TracerState state;
    RecordingInterrupts irq(port);
    SampleTrace(port, state, 0, 0, 0x01, true, irq);
    EXPECT_TRUE(irq.calls.empty());
}

TEST(SampleTrace, WaitTimesOutAfterPollLimitAndCapturesAnyway)
{
    struct Case
    {
        std::int32_t D, P;
        std::int64_t readsBeforeCapture;
        std::int64_t captureReads;
    };
    // A constant port never triggers: quiet reference read (+ D passes), wait reference read, then
    // N + 1 comparisons.
    const std::vector<Case> cases = {
        {0, 0, 1 + 1 + 5'000'001, TraceSize},
        {-7, 3, 1 + 1 + 1'666'667, 4LL * TraceSize},
        {2, 3, 1 + 2 * 4 + 1 + 1'666'667, 4LL * TraceSize},
        {0, -2, 1 + 1 + 1, TraceSize}, // negative P: no discarded reads, limit -2,500,000
    };
    EXPECT_EQ(PollLimit(0), 5'000'000);
    EXPECT_EQ(PollLimit(3), 1'666'666);
    for (const auto& c : cases) {
        FakePort port([](std::int64_t) { return std::uint8_t{0x5A}; });
        TracerState state;
        RecordingInterrupts irq(port);
        SampleTrace(port, state, c.D, c.P, 0x01, false, irq);
        ASSERT_EQ(irq.calls.size(), 2u);
        EXPECT_EQ(irq.calls[0].readsBefore, c.readsBeforeCapture) << "D=" << c.D << " P=" << c.P;
        EXPECT_EQ(port.reads - c.readsBeforeCapture, c.captureReads) << "D=" << c.D << " P=" << c.P;
        EXPECT_EQ(state.TraceBuffer.back(), 0x5A);
    }
}

TEST(SampleTrace, QuietPhaseRestartsOnTriggerChannelOnlyAndEitherEdgeFires)
{
    // The trigger channel (bit 2) toggles on every read until read 1000, then holds its level
    // until read 5000 where it changes; bit 5 toggles on every read throughout. Only bit 2 may
    // restart the quiet phase or fire the trigger, so the capture must start right after read 5000.
    for (const int initial : {0, 1}) {
        auto level = [initial](std::int64_t n) {
            const int bit = n < 1000 ? static_cast<int>(n & 1) : (n < 5000 ? initial : 1 - initial);
            return static_cast<std::uint8_t>((bit << 2) | ((n & 1) << 5));
        };
        FakePort port(level);
        TracerState state;
        RecordingInterrupts irq(port);
        SampleTrace(port, state, 50, 0, 0x04, false, irq);
        ASSERT_EQ(irq.calls.size(), 2u);
        EXPECT_EQ(irq.calls[0].readsBefore, 5001) << "initial level " << initial;
        EXPECT_EQ(state.TraceBuffer[0], level(5001));
    }
}

TEST(SampleTrace, WritesControlRegisterOfCurrentAddressAndDrivesTheButton)
{
    FakePort port([](std::int64_t n) { return static_cast<std::uint8_t>(n); });
    port.expectedAddress = 0x278;
    TracerState state;
    ParseInputPort("278", state);
    NoInterruptControl irq;
    std::vector<SampleButton> seen;
    SampleTrace(port, state, 10, 1, 0x01, false, irq, [&] { seen.push_back(state.sampleButton); });

    const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{0x27A, 0x20}};
    EXPECT_EQ(port.writes, writes);
    EXPECT_EQ(port.foreignReads, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Sampling");
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen[1].caption, "Sample");
    EXPECT_TRUE(seen[1].enabled);
}

TEST(PortSetUp, CreationAndReleaseWriteTheControlRegister)
{
    FakePort port([](std::int64_t) { return std::uint8_t{0}; });
    TracerState state;
    PortSetUp(port, state);
    ParseInputPort("3BC", state);
    PortRelease(port, state);
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{0x37A, 0x20}, {0x3BE, 0x00}};
    EXPECT_EQ(port.writes, writes);
}

TEST(CalibrateReadTime, MillionReadsBetweenTwoClockReadingsGiveMicrosecondsPerRead)
{
    FakePort port([](std::int64_t) { return std::uint8_t{0}; });
    TracerState state;
    std::vector<std::int64_t> readsAtClock;
    double now = 2.25; // days
    const WallClock clock = [&] {
        readsAtClock.push_back(port.reads);
        const double t = now;
        now += 1.5 / 86400.0; // 1.5 s later at the second reading
        return t;
    };
    CalibrateReadTime(port, state, clock);
    EXPECT_NEAR(state.readTimeUs, 1.5, 1e-6);
    EXPECT_EQ(readsAtClock, (std::vector<std::int64_t>{0, CalibrationReads}));
}

TEST(SampleTrace, StopEndsQuietPhaseAndTriggerWaitButLeavesTheBufferAndButton)
{
    // A trigger channel that toggles on every read keeps the quiet phase going for ever; a port
    // that stands still keeps the trigger wait polling 5,000,000 times. The stop must end both
    // long before.
    struct Case
    {
        const char* phase;
        std::function<std::uint8_t(std::int64_t)> source;
        std::int32_t D;
    };
    const std::vector<Case> cases = {
        {"quiet phase", [](std::int64_t n) { return static_cast<std::uint8_t>(n & 1); }, 1000},
        {"trigger wait", [](std::int64_t) { return std::uint8_t{0}; }, 0},
    };
    for (const Case& c : cases) {
        FakePort port(c.source);
        TracerState state;
        state.TraceBuffer.fill(0xEE);
        RecordingInterrupts irq(port);
        int asked = 0;
        const bool done = SampleTrace(port, state, c.D, 0, 0x01, false, irq, {}, [&] { return ++asked == 3; });
        EXPECT_FALSE(done) << c.phase;
        EXPECT_EQ(asked, 3) << c.phase;
        // Asked every StopCheckReads passes; a restarting pass costs two reads.
        EXPECT_LE(port.reads, 6 * StopCheckReads + 2) << c.phase;
        EXPECT_GE(port.reads, 3 * StopCheckReads) << c.phase;
        EXPECT_TRUE(irq.calls.empty()) << c.phase;
        EXPECT_EQ(state.TraceBuffer.front(), 0xEE) << c.phase;
        EXPECT_EQ(state.sampleButton.caption, "Sample") << c.phase;
        EXPECT_TRUE(state.sampleButton.enabled) << c.phase;
    }
}

TEST(SampleTrace, StopCountsTheDiscardedReadsOfTheQuietPhase)
{
    // With P = 10000 each quiet pass costs 10001 reads: the stop is asked after every pass, not
    // after 4096 passes of ten thousand reads.
    FakePort port([](std::int64_t n) { return static_cast<std::uint8_t>((n / 3) & 1); });
    TracerState state;
    NoInterruptControl irq;
    int asked = 0;
    EXPECT_FALSE(SampleTrace(port, state, 1000, 10000, 0x01, true, irq, {}, [&] { return ++asked == 2; }));
    EXPECT_LE(port.reads, 2 * 10003);
}
