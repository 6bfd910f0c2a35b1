/*
 * Tests drive each SampleUnit capture routine against a scripted port and a fake counter, then
 * check what landed in the buffer, the ring start, the trigger counters, the measured rate and
 * what was reported. The fixture wires PortUnit to the counter and to a callback that logs every
 * real-time switch, and gives the sampler a RecordingPrompts as its prompt target and listener.
 * Each capture is preceded by Prepare, which sizes and pre-fills the buffer and builds a fresh
 * port from the script. The script's first byte is read before the loop, so reading r lands in
 * slot r - 1, and RingStart and TriggerPos count slots from 1.
 */
#include "FakePlatform.h"
#include "RecordingPrompts.h"
#include <pravex/SampleUnit.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

namespace pravex {
namespace {

class SampleUnitTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so counter and realtime exist before port uses
    // them, and analyzer, port and prompts exist before sampler. Every capture that runs is
    // expected to log true then false here.
    SampleUnitTest() : port(counter, [this](bool on) { realtime.push_back(on); }), sampler(analyzer, port, prompts)
    {
        // The same recorder serves as the listener, so whatever the sampler reports through
        // Listener, such as progress, lands in prompts.
        sampler.Listener = &prompts;
    }

    void Prepare(std::int32_t size, std::vector<std::uint8_t> script)
    {
        analyzer.Settings.BufferSize = size;
        // The margin is filled too, and 255 marks every slot the capture never wrote: FreeRunning
        // checks the first margin byte and EarlyTrigger checks the ring slots that were not
        // reached.
        analyzer.State.SampleBuffer.assign(static_cast<std::size_t>(size) + kBufferMargin, 255);
        // emplace replaces any earlier port, so a test that calls Prepare twice starts its second
        // capture at the beginning of the new script.
        scripted.emplace(std::move(script));
    }

    // Positions are logical, with 1 as the oldest sample. value() throws if LogicalSample returns
    // nothing, which makes an out-of-range position fail the test.
    std::uint8_t Logical(std::int64_t k) const { return LogicalSample(analyzer, k).value(); }

    test::FakeCounter counter;
    std::vector<bool> realtime;
    PortUnit port;
    test::RecordingPrompts prompts;
    Analyzer analyzer;
    SampleUnit sampler;
    std::optional<portio::ScriptedPort> scripted;
};

TEST_F(SampleUnitTest, SetTriggerMaskRepeatsTheLineInBothBytes)
{
    // A source from 0 to 7 puts 1 << source in both bytes, for example 3 gives 0x08 and so 0x0808;
    // any source of 8 or above selects every line, 0xFFFF.
    const std::pair<int, std::uint16_t> cases[] = {{0, 0x0101}, {3, 0x0808}, {7, 0x8080},
                                                   {8, 0xFFFF}, {9, 0xFFFF}, {255, 0xFFFF}};
    for (auto [source, mask] : cases) {
        analyzer.Settings.TriggerSource = static_cast<std::uint8_t>(source);
        sampler.SetTriggerMask();
        EXPECT_EQ(sampler.Work.TriggerMask, mask) << source;
    }
}

TEST_F(SampleUnitTest, FreeRunningFillsTheBufferAndMeasuresTheRate)
{
    // Ten slots but only seven readings: the expected bytes show the script starting over, so
    // slots 8 to 10 hold 1, 2, 3.
    Prepare(10, {1, 2, 3, 4, 5, 6, 7});
    analyzer.State.RingStart = 1;
    counter.Step = 2000; // 2 ms for the capture
    sampler.SampleData(*scripted);
    const std::vector<std::uint8_t> expected{1, 2, 3, 4, 5, 6, 7, 1, 2, 3};
    EXPECT_EQ(std::vector<std::uint8_t>(analyzer.State.SampleBuffer.begin(), analyzer.State.SampleBuffer.begin() + 10),
              expected);
    EXPECT_EQ(analyzer.State.SampleBuffer[10], 255); // the margin is not sampled
    // Ten samples over the 2000 counter ticks, which are 2 ms: 10 / 0.002 s = 5000 Hz.
    EXPECT_DOUBLE_EQ(analyzer.State.SampleRate, 5000.0);
    EXPECT_EQ(realtime, (std::vector<bool>{true, false}));
    // A free-running capture leaves RingStart where it was.
    EXPECT_EQ(analyzer.State.RingStart, 1);
}

TEST_F(SampleUnitTest, DelayAndPortBaseDoNotChangeWhatIsStored)
{
    for (std::uint16_t base : {kLpt1Base, kLpt2Base}) {
        for (std::int32_t delay : {0, 3}) {
            Prepare(10, {1, 2, 3, 4, 5, 6, 7});
            analyzer.Settings.PortBase = base;
            analyzer.Settings.SampleDelay = delay;
            sampler.SampleData(*scripted);
            // Slot 10 holds the third script byte, as in FreeRunning, whatever the delay or port
            // base.
            EXPECT_EQ(analyzer.State.SampleBuffer[9], 3) << base << " delay " << delay;
            Prepare(10, {0x00, 0x00, 0x80});
            analyzer.Settings.TriggerSource = 7;
            analyzer.Settings.PreTrigger = 0;
            analyzer.State.SampleRate = 1e6;
            sampler.SampleDataRise(*scripted);
            // Reading 0 is 0x00, reading 1 (0x00) fills slot 1, and reading 2 (0x80) is the first
            // rise of d7, so the trigger is at slot 2.
            EXPECT_EQ(sampler.Work.TriggerPos, 2) << base << " delay " << delay;
        }
    }
}

TEST_F(SampleUnitTest, StatusRoutinesStoreTheTrueBusyLevel)
{
    using Routine = std::function<void(SampleUnit&, portio::ScriptedPort&)>;
    // Registers as read: bit 7 clear means the Busy line is high. Err (bit 3) gives the edges.
    const std::vector<std::uint8_t> rising{0x70, 0x78, 0x78, 0x78, 0x78};
    // Bit 3 stays high, so reading 1 is already a fall from the 0x78 read before the loop.
    const std::vector<std::uint8_t> falling{0x78, 0x70, 0x70, 0x70, 0x70};
    const std::tuple<const char*, Routine, std::vector<std::uint8_t>> routines[] = {
        {"SampleStatus", [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatus(p); }, rising},
        {"SampleStatusProgress", [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatusProgress(p); }, rising},
        {"SampleStatusChange", [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatusChange(p); }, rising},
        {"SampleStatusRise", [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatusRise(p); }, rising},
        {"SampleStatusFall", [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatusFall(p); }, falling},
    };
    for (const auto& [name, routine, script] : routines) {
        Prepare(8, script);
        analyzer.Settings.TriggerSource = 3;
        analyzer.State.SampleRate = 1e6;
        routine(sampler, *scripted);
        EXPECT_TRUE(prompts.TimeOuts.empty()) << name;
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint8_t v = analyzer.State.SampleBuffer[i];
            EXPECT_EQ(v & 0x80, 0x80) << name << " slot " << i;
            EXPECT_TRUE((v & 0x7F) == 0x70 || (v & 0x7F) == 0x78) << name << " slot " << i;
        }
    }
}

TEST_F(SampleUnitTest, ProgressMovesInQuartersAndStopsAtTheEnd)
{
    // 10 samples: the step rounds to 2, so five multiples fall in the buffer; the bar stays at 100.
    for (const std::int32_t size : {8, 10}) {
        // The recorder outlives the loop, so the previous size's progress is cleared first.
        prompts.Progress.clear();
        Prepare(size, {0});
        sampler.SampleDataProgress(*scripted);
        std::vector<std::pair<bool, int>> expected{{true, 0}, {true, 25}, {true, 50}, {true, 75}, {true, 100}};
        if (size == 10)
            expected.emplace_back(true, 100);
        // The closing (false, 0) entry ends each run's progress list.
        expected.emplace_back(false, 0);
        EXPECT_EQ(prompts.Progress, expected) << size;
    }
}

struct TriggerCase
{
    const char* What;
    std::function<void(SampleUnit&, portio::ScriptedPort&)> Routine;
    std::uint8_t Source;
    std::int32_t PreTrigger;
    std::int32_t Size;
    std::vector<std::uint8_t> Script;
    std::int32_t TriggerPos;
    // RingStart is the expected slot of logical sample 1 after the capture, counting from 1.
    std::int32_t RingStart;
};

// With PreTrigger p and a trigger in slot t, PreCount is Size * p / 100 and RingStart is t -
// PreCount, wrapped into 1..Size. At 5 % of 100 with t = 1: 1 - 5 = -4, plus 100 gives 96. With p
// = 0 RingStart equals t.
TEST_F(SampleUnitTest, TriggersFireOnTheirEdgeOnly)
{
    const auto fall = [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleDataFall(p); };
    const auto rise = [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleDataRise(p); };
    const auto change = [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleDataChange(p); };
    const auto statusChange = [](SampleUnit& s, portio::ScriptedPort& p) { s.SampleStatusChange(p); };
    // The first script byte is the reading before the loop; byte r (r >= 1) lands in slot r - 1.
    const TriggerCase cases[] = {
        {"d7 falls 1 -> 0", fall, 7, 0, 100, {0x80, 0x80, 0x00, 0x00}, 2, 2},
        {"d7 rising is not a fall", fall, 7, 0, 100, {0x00, 0x80, 0x80, 0x00}, 3, 3},
        {"d7 falling is not a rise", rise, 7, 0, 100, {0x80, 0x00, 0x00, 0x80}, 3, 3},
        {"other lines are masked off", fall, 7, 0, 100, {0x80, 0x81, 0x80, 0x00}, 3, 3},
        {"d3 change", change, 3, 0, 100, {0x00, 0xF7, 0x08}, 2, 2},
        {"any line rises when the byte grows", rise, 8, 0, 100, {0x03, 0x02, 0x01, 0x02}, 3, 3},
        {"any line change sees status bits 0..2", statusChange, 8, 0, 100, {0x00, 0x00, 0x04}, 2, 2},
        {"first stored sample, 5 %", rise, 7, 5, 100, {0x00, 0x80}, 1, 96},
        {"first stored sample, 0 %", rise, 7, 0, 100, {0x00, 0x80}, 1, 1},
    };
    for (const auto& c : cases) {
        Prepare(c.Size, c.Script);
        analyzer.Settings.TriggerSource = c.Source;
        analyzer.Settings.PreTrigger = c.PreTrigger;
        analyzer.Settings.TimeOut = 15;
        analyzer.State.SampleRate = 1e6;
        // RingStart starts at 1, so an untouched ring start and a trigger in slot 1 cannot be told
        // apart only in the 0 % case.
        analyzer.State.RingStart = 1;
        c.Routine(sampler, *scripted);
        EXPECT_FALSE(sampler.Work.TimedOut) << c.What;
        EXPECT_EQ(sampler.Work.TriggerPos, c.TriggerPos) << c.What;
        EXPECT_EQ(analyzer.State.RingStart, c.RingStart) << c.What;
        // Samples after the trigger fill the rest of the ring: for 100 slots at 0 % that is 100 -
        // 0 - 1 = 99.
        EXPECT_EQ(sampler.Work.PostCount, c.Size - sampler.Work.PreCount - 1) << c.What;
        EXPECT_EQ(sampler.Work.LoopCount, c.TriggerPos + sampler.Work.PostCount) << c.What;
        EXPECT_TRUE(prompts.TimeOuts.empty()) << c.What;
    }
}

TEST_F(SampleUnitTest, HalfPreTriggerPutsTheTriggerInTheMiddle)
{
    // Reading 70000 is the first with d7 high. Readings 70001 to 70009 are 0x81 so the two samples
    // after the trigger can be told apart.
    std::vector<std::uint8_t> script(150001, 0x00);
    script[70000] = 0x80;
    for (std::size_t i = 70001; i < 70010; ++i)
        script[i] = 0x81;
    Prepare(100000, script);
    analyzer.Settings.TriggerSource = 7;
    analyzer.Settings.PreTrigger = 50;
    analyzer.State.SampleRate = 1e6;
    sampler.SampleDataRise(*scripted);

    // 50 % of 100000 is 50000 samples before the trigger, which leaves 100000 - 50000 - 1 = 49999
    // after it.
    EXPECT_EQ(sampler.Work.PreCount, 50000);
    EXPECT_EQ(sampler.Work.PostCount, 49999);
    EXPECT_EQ(sampler.Work.TriggerPos, 70000);
    // The trigger is in slot 70000, and 70000 - 50000 = 20000, so logical 50001 is the trigger
    // sample.
    EXPECT_EQ(analyzer.State.RingStart, 20000);
    EXPECT_EQ(Logical(50000), 0x00);
    EXPECT_EQ(Logical(50001), 0x80);
    EXPECT_EQ(Logical(50002), 0x81);
    // The loop ran up to the trigger reading and then through the post-trigger samples.
    EXPECT_EQ(sampler.Work.LoopCount, 70000 + 49999);
}

TEST_F(SampleUnitTest, RingWrapsAndKeepsTheOrder)
{
    // Trigger on reading 25 of a 10-slot ring: the samples before it wrapped twice.
    std::vector<std::uint8_t> script(25, 0x00);
    for (std::uint8_t v : {0x80, 0x81, 0x82, 0x83, 0x84, 0x85})
        script.push_back(v);
    for (std::size_t r = 20; r < 25; ++r)
        script[r] = static_cast<std::uint8_t>(r); // the five samples kept before the trigger
    Prepare(10, script);
    analyzer.Settings.TriggerSource = 7;
    analyzer.Settings.PreTrigger = 50;
    analyzer.State.SampleRate = 1e6;
    sampler.SampleDataRise(*scripted);

    EXPECT_EQ(sampler.Work.TriggerPos, 5);
    // Reading 25 lands in slot 5 of a 10-slot ring. PreCount is 5, and 5 - 5 = 0 wraps to 10, so
    // logical 1 is slot 10, which holds reading 20.
    EXPECT_EQ(analyzer.State.RingStart, 10);
    const std::uint8_t expected[] = {20, 21, 22, 23, 24, 0x80, 0x81, 0x82, 0x83, 0x84};
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(Logical(k), expected[k - 1]) << k;
}

TEST_F(SampleUnitTest, EarlyTriggerLeavesUnreachedSlotsAlone)
{
    Prepare(10, {0x00, 0x00, 0x80, 0x81, 0x82, 0x83, 0x84});
    analyzer.Settings.TriggerSource = 7;
    analyzer.Settings.PreTrigger = 50;
    analyzer.State.SampleRate = 1e6;
    sampler.SampleDataRise(*scripted);

    EXPECT_EQ(sampler.Work.TriggerPos, 2);
    // The trigger is in slot 2 and 2 - 5 = -3 wraps to 7, so logical 1 to 4 are slots 7 to 10,
    // which were never written and still hold the 255 fill.
    EXPECT_EQ(analyzer.State.RingStart, 7);
    const std::uint8_t expected[] = {255, 255, 255, 255, 0x00, 0x80, 0x81, 0x82, 0x83, 0x84};
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(Logical(k), expected[k - 1]) << k;
}

TEST_F(SampleUnitTest, NoTriggerTimesOutAfterLoopLimitSamples)
{
    Prepare(100, {0x08});
    analyzer.Settings.TriggerSource = 3;
    analyzer.Settings.TimeOut = 15;
    // The loop limit is SampleRate * TimeOut, rounded as shown.
    analyzer.State.SampleRate = 1000.5; // 15007.5 rounds to the even 15008
    analyzer.State.RingStart = 1;
    // Each counter read advances 500000 ticks, so the capture is timed at 0.5 s.
    counter.Step = 500000;
    sampler.SampleDataFall(*scripted);

    EXPECT_TRUE(sampler.Work.TimedOut);
    EXPECT_EQ(sampler.Work.LoopLimit, 15008);
    EXPECT_EQ(sampler.Work.LoopCount, 15008);
    // A timed-out capture leaves RingStart unchanged.
    EXPECT_EQ(analyzer.State.RingStart, 1);
    ASSERT_EQ(prompts.TimeOuts.size(), 1u);
    EXPECT_EQ(prompts.TimeOuts[0], "Vzorkování přerušeno nastaveným|časovým omezením 15s.");
    // After a time-out the rate is still measured from the samples taken: 15008 over 0.5 s is
    // 30016 Hz.
    EXPECT_DOUBLE_EQ(analyzer.State.SampleRate, 15008 * 1e6 / 500000);
    EXPECT_EQ(realtime, (std::vector<bool>{true, false}));
}

TEST_F(SampleUnitTest, LoopLimitIsSixtyFourBitSafe)
{
    Prepare(10, {0x01, 0x00});
    analyzer.Settings.TriggerSource = 0;
    analyzer.Settings.TimeOut = 180;
    analyzer.State.SampleRate = 3e9; // a fast simulated port: 5.4e11 samples, far beyond 32 bits
    sampler.SampleDataFall(*scripted);
    // 3e9 Hz * 180 s = 5.4e11, which needs the 64-bit LoopLimit.
    EXPECT_EQ(sampler.Work.LoopLimit, 540000000000LL);
    EXPECT_FALSE(sampler.Work.TimedOut);
    EXPECT_EQ(sampler.Work.TriggerPos, 1);

    // A hand-edited negative time-out at an extreme rate saturates the limit at its lowest value:
    // the first reading still reaches it.
    Prepare(10, {0x01, 0x01, 0x00});
    analyzer.Settings.TimeOut = -5;
    // -5 s * 1e300 Hz is far below the int64 range, so the limit clamps to its minimum.
    analyzer.State.SampleRate = 1e300;
    sampler.SampleDataFall(*scripted);
    EXPECT_EQ(sampler.Work.LoopLimit, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(sampler.Work.TimedOut);
    // The first reading already meets the limit, so the 0x00 fall at reading 2 is never seen.
    EXPECT_EQ(sampler.Work.LoopCount, 1);
}

} // namespace
} // namespace pravex
