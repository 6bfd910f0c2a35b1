#include <portio/SimulatedPort.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace portio {
namespace {

constexpr std::int64_t kUs = 1'000;
constexpr std::int64_t kMs = 1'000'000;

// A clock the test moves; the port reads it only when it re-anchors.
struct FakeClock
{
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(0);
    SimulatedPort::Clock Get() const
    {
        return [now = now] { return *now; };
    }
};

// A reader that takes `nsPerRead` for each read, as seen on the injected clock; it records the
// true time of every read next to the data and status bytes.
struct Capture
{
    std::vector<std::int64_t> time;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> status;
};

void Read(SimulatedPort& port, FakeClock& clock, std::int64_t nsPerRead, std::int64_t duration, Capture& out)
{
    const std::int64_t end = *clock.now + duration;
    bool status = false;
    while (*clock.now < end) {
        *clock.now += nsPerRead;
        out.time.push_back(*clock.now);
        if (status) {
            out.status.push_back(port.ReadPortByte(0x379));
            out.data.push_back(out.data.back());
        } else {
            out.data.push_back(port.ReadPortByte(0x378));
            out.status.push_back(out.status.empty() ? 0 : out.status.back());
        }
        status = !status;
    }
}

// Times of the rising edges of one bit, taken at the read that first showed the new level.
std::vector<std::int64_t> RisingEdges(const std::vector<std::int64_t>& time, const std::vector<std::uint8_t>& bytes,
                                      unsigned bit, std::int64_t from = 0)
{
    std::vector<std::int64_t> edges;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (time[i] >= from && !((bytes[i - 1] >> bit) & 1) && ((bytes[i] >> bit) & 1)) {
            edges.push_back(time[i]);
        }
    }
    return edges;
}

// Every rising edge of a square wave that starts low at 0 within [from, to): at odd half periods.
std::vector<std::int64_t> IdealRises(std::int64_t halfPeriod, std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> rises;
    for (std::int64_t k = from / (2 * halfPeriod); (2 * k + 1) * halfPeriod < to; ++k) {
        if ((2 * k + 1) * halfPeriod >= from) {
            rises.push_back((2 * k + 1) * halfPeriod);
        }
    }
    return rises;
}

void ExpectEdgesNear(const std::vector<std::int64_t>& seen, const std::vector<std::int64_t>& ideal,
                     std::int64_t tolerance, const char* what)
{
    ASSERT_EQ(seen.size(), ideal.size()) << what;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_LE(std::llabs(seen[i] - ideal[i]), tolerance) << what << " edge " << i << " at " << seen[i];
    }
}

TEST(SimulatedPort, RegisterMapAtEveryStandardBase)
{
    for (std::uint16_t base : {kLpt1Base, kLpt2Base, kLpt3Base}) {
        // Time stands still: mid-way through the 1 kHz clock's low half (d3), then its high half.
        FakeClock clock;
        SimulatedPort port(clock.Get(), 250 * kUs);
        EXPECT_EQ(port.ReadPortByte(base) & 0x08, 0) << std::hex << base;
        const std::uint8_t lowStatus = port.ReadPortByte(base + 1);
        EXPECT_EQ(lowStatus & 0x80, 0x80) << "Busy line low reads as bit 7 set";
        EXPECT_EQ(lowStatus & 0x07, 0x07) << "unused status bits read high";

        SimulatedPort later(clock.Get(), 750 * kUs);
        EXPECT_EQ(later.ReadPortByte(base) & 0x08, 0x08);
        EXPECT_EQ(later.ReadPortByte(base + 1) & 0x80, 0) << "Busy line high reads as bit 7 clear";

        // The simulated device drives the data lines: written patterns do not come back.
        const std::uint8_t before = later.ReadPortByte(base);
        later.WritePortByte(base, static_cast<std::uint8_t>(~before));
        EXPECT_EQ(later.ReadPortByte(base), before);

        EXPECT_EQ(later.ReadPortByte(base + 2), SimulatedPort::kInitialControl);
        later.WritePortByte(base + 2, 0x2C);
        EXPECT_EQ(later.ReadPortByte(base + 2), 0x2C);

        for (std::uint16_t address : {std::uint16_t(base + 0x402), std::uint16_t(base + 3), std::uint16_t(base - 1),
                                      std::uint16_t(0x0000), std::uint16_t(0x3F8)}) {
            EXPECT_EQ(later.ReadPortByte(address), 0xFF) << std::hex << address;
        }
    }
}

TEST(SimulatedPort, ControlIsSharedAcrossBasesAndSurvivesClaim)
{
    FakeClock clock;
    SimulatedPort port(clock.Get());
    port.WritePortByte(0x27A, 0x20);
    EXPECT_TRUE(port.Claim());
    EXPECT_EQ(port.ReadPortByte(0x37A), 0x20);
}

// A reader at 1 MS/s for three seconds of injected time: the clocks keep their frequency and
// phase, the counter follows the 1 kHz clock, and the heartbeat is slow enough to see its level
// yet fast enough that a trigger on it fires within a second.
TEST(SimulatedPort, ClockAndHeartbeatKeepTheirFrequencyOnInjectedTime)
{
    FakeClock clock;
    SimulatedPort port(clock.Get());
    Capture capture;
    Read(port, clock, 1 * kUs, 3000 * kMs, capture);
    const std::int64_t end = capture.time.back();

    ExpectEdgesNear(RisingEdges(capture.time, capture.data, 3), IdealRises(500 * kUs, 0, end), 3 * kUs, "d3 1 kHz");
    ExpectEdgesNear(RisingEdges(capture.time, capture.data, 0), IdealRises(250 * kMs, 0, end), 3 * kUs, "d0 heartbeat");
    ExpectEdgesNear(RisingEdges(capture.time, capture.data, 4), IdealRises(50 * kUs, 0, end), 3 * kUs, "d4 10 kHz");
    ExpectEdgesNear(RisingEdges(capture.time, capture.status, 3), IdealRises(250 * kMs, 0, end), 3 * kUs,
                    "Err heartbeat");

    // The Busy line rises as bit 7 of the register falls.
    std::vector<std::uint8_t> busyLine;
    for (std::uint8_t s : capture.status) {
        busyLine.push_back(static_cast<std::uint8_t>(s ^ 0x80));
    }
    ExpectEdgesNear(RisingEdges(capture.time, busyLine, 7, 1 * kUs), IdealRises(500 * kUs, 2 * kUs, end), 3 * kUs,
                    "Busy 1 kHz");

    // d5..d7 count the falling edges of d3, modulo 8.
    int falls = 0;
    for (std::size_t i = 1; i < capture.data.size(); ++i) {
        if ((capture.data[i - 1] & 0x08) && !(capture.data[i] & 0x08)) {
            ++falls;
            ASSERT_EQ(capture.data[i] >> 5, falls % 8) << "at " << capture.time[i];
        }
    }
    EXPECT_EQ(falls, 2999);
}

// A fast reader (2 ns a read) that stops for a while in the middle, as between two captures: the
// scene must neither drift while reading nor replay the past after the pause, apart from the
// few microseconds before the port next looks at the clock.
TEST(SimulatedPort, FastReaderStaysOnTimeAcrossAPause)
{
    FakeClock clock;
    *clock.now = 5'000 * kMs; // any origin
    SimulatedPort port(clock.Get());
    const std::int64_t origin = *clock.now;

    Capture first;
    Read(port, clock, 2, 2 * kMs, first);
    *clock.now += 123'456 * kUs + 789;
    Capture second;
    const std::int64_t resumed = *clock.now;
    Read(port, clock, 2, 2 * kMs, second);

    for (Capture* c : {&first, &second}) {
        for (std::int64_t& t : c->time) {
            t -= origin;
        }
    }
    const std::int64_t settle = resumed - origin + 10 * kUs;
    ExpectEdgesNear(RisingEdges(first.time, first.data, 4), IdealRises(50 * kUs, 0, first.time.back()), 1 * kUs,
                    "d4 before the pause");
    ExpectEdgesNear(RisingEdges(second.time, second.data, 4, settle), IdealRises(50 * kUs, settle, second.time.back()),
                    1 * kUs, "d4 after the pause");
    ExpectEdgesNear(RisingEdges(second.time, second.data, 3, settle), IdealRises(500 * kUs, settle, second.time.back()),
                    1 * kUs, "d3 after the pause");
    // Every read once settled shows the levels due at its time (away from the edges themselves).
    struct Square
    {
        unsigned bit;
        std::int64_t half;
    };
    for (const Square line : {Square{3, 500 * kUs}, Square{0, 250 * kMs}, Square{4, 50 * kUs}}) {
        int wrong = 0;
        for (std::size_t i = 0; i < second.time.size(); i += 2) {
            const std::int64_t t = second.time[i];
            const std::int64_t phase = t % line.half;
            if (t < settle || phase < 1 * kUs || line.half - phase < 1 * kUs) {
                continue;
            }
            wrong += ((second.data[i] >> line.bit) & 1) != ((t / line.half) & 1);
        }
        EXPECT_EQ(wrong, 0) << "d" << line.bit;
    }
}

// Decodes 8N1 frames at 9600 baud from 1 us samples of one line.
std::string DecodeUart(const std::vector<std::uint8_t>& bytes, unsigned bit, std::int64_t nsPerSample)
{
    const double bitNs = 1e9 / SimulatedPort::kUartBaud;
    auto level = [&](double ns) {
        const auto i = static_cast<std::size_t>(ns / nsPerSample);
        return i < bytes.size() ? (bytes[i] >> bit) & 1 : 1;
    };
    std::string text;
    std::size_t i = 1;
    while (i < bytes.size()) {
        if (((bytes[i - 1] >> bit) & 1) && !((bytes[i] >> bit) & 1)) {
            const double start = static_cast<double>(i * nsPerSample);
            if (start + 10 * bitNs >= bytes.size() * nsPerSample) {
                break;
            }
            unsigned char c = 0;
            for (int b = 0; b < 8; ++b) {
                c |= static_cast<unsigned char>(level(start + (1.5 + b) * bitNs) << b);
            }
            if (level(start + 9.5 * bitNs) != 1) {
                text += "<framing>";
            }
            text += static_cast<char>(c);
            i = static_cast<std::size_t>((start + 9.5 * bitNs) / nsPerSample);
        }
        ++i;
    }
    return text;
}

TEST(SimulatedPort, SerialLinesCarryTheTextAt9600Baud)
{
    FakeClock clock;
    SimulatedPort port(clock.Get());
    Capture capture;
    Read(port, clock, 1 * kUs, 80 * kMs, capture); // two repeats of the text and its gap

    const std::string text = SimulatedPort::kUartText;
    const std::string d1 = DecodeUart(capture.data, 1, 1 * kUs);
    const std::string sel = DecodeUart(capture.status, 4, 1 * kUs);
    EXPECT_EQ(d1.substr(0, 2 * text.size()), text + text);
    EXPECT_EQ(sel.substr(0, 2 * text.size()), text + text);
}

TEST(SimulatedPort, PwmStepsItsDutyThroughTenToNinetyPercent)
{
    FakeClock clock;
    SimulatedPort port(clock.Get());
    Capture capture;
    Read(port, clock, 1 * kUs, 9 * SimulatedPort::kPwmPeriodNs, capture);

    // High reads per period (2 us a data read, since data and status alternate).
    std::vector<int> highUs(9, 0);
    for (std::size_t i = 0; i < capture.time.size(); i += 2) {
        const std::int64_t t = capture.time[i] - 1;
        highUs[static_cast<std::size_t>(t / SimulatedPort::kPwmPeriodNs) % 9] += ((capture.data[i] >> 2) & 1) * 2;
    }
    for (int n = 0; n < 9; ++n) {
        EXPECT_NEAR(highUs[static_cast<std::size_t>(n)], 20 * (n + 1), 4) << "period " << n;
    }
}

// A clock that moves on by `step` every time it is read, so that a port spinning on it for its
// read slot makes progress deterministically.
struct AdvancingClock
{
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(0);
    std::shared_ptr<std::int64_t> calls = std::make_shared<std::int64_t>(0);
    std::int64_t step = 7;
    SimulatedPort::Clock Get() const
    {
        return [now = now, calls = calls, step = step] {
            ++*calls;
            const std::int64_t value = *now;
            *now += step;
            return value;
        };
    }
    // The clock value the port saw last: the moment its latest read completed.
    std::int64_t Last() const { return *now - step; }
};

// Each paced read completes at its slot, one period after the one before, however long the
// reader itself takes between reads (up to a period), and shows the scene of that moment.
TEST(SimulatedPort, PacedReadsKeepTheirSlotsAndShowTheSceneOfTheirTime)
{
    constexpr std::int64_t kPeriod = SimulatedPort::kBusReadNs;
    for (const std::int64_t readerNs : {std::int64_t{0}, std::int64_t{300}, std::int64_t{990}}) {
        AdvancingClock clock;
        *clock.now = 77 * kMs; // any origin
        SimulatedPort port(clock.Get(), 0);
        port.SetReadPeriodNs(kPeriod);
        const std::int64_t origin = 77 * kMs;
        const std::int64_t first = clock.Last(); // the schedule starts when the period is set

        int wrongScene = 0;
        int offSlot = 0;
        constexpr int kReads = 3000; // 3 ms: six edges of the 1 kHz clock, sixty of the 10 kHz one
        for (int i = 1; i <= kReads; ++i) {
            *clock.now += readerNs;
            const bool status = i % 2 == 0;
            const std::uint8_t value = port.ReadPortByte(status ? 0x379 : 0x378);
            const std::int64_t done = clock.Last();
            // The spin stops at the first clock value at or after the slot.
            offSlot += done - first < i * kPeriod || done - first >= i * kPeriod + clock.step;
            const SimulatedPort::Scene scene = SimulatedPort::SceneAt(done - origin);
            wrongScene += value != (status ? SimulatedPort::StatusRegister(scene.statusLines) : scene.data);
        }
        EXPECT_EQ(offSlot, 0) << "reader takes " << readerNs << " ns";
        EXPECT_EQ(wrongScene, 0) << "reader takes " << readerNs << " ns";
    }
}

// A reader that falls a little behind (a scheduler hiccup) catches up with quick reads and is
// back on its grid; one that paused starts a new schedule, so its next reads are paced again.
TEST(SimulatedPort, PacedReaderCatchesUpSmallLagsAndRestartsAfterAPause)
{
    constexpr std::int64_t kPeriod = 1000;
    AdvancingClock clock;
    SimulatedPort port(clock.Get());
    port.SetReadPeriodNs(kPeriod);
    const std::int64_t first = clock.Last();
    for (int i = 0; i < 10; ++i) {
        port.ReadPortByte(0x378);
    }

    *clock.now += 5 * kUs; // below kPauseNs
    port.ReadPortByte(0x378);
    EXPECT_LT(clock.Last() - first, 16 * kPeriod) << "the late read is not held back";
    for (int i = 0; i < 9; ++i) {
        port.ReadPortByte(0x378);
    }
    const std::int64_t caughtUp = clock.Last() - first;
    EXPECT_GE(caughtUp, 20 * kPeriod);
    EXPECT_LT(caughtUp, 20 * kPeriod + clock.step) << "back on the original grid";

    *clock.now += 5 * kMs;
    const std::int64_t resumed = *clock.now;
    std::vector<std::int64_t> times;
    for (int i = 0; i < 5; ++i) {
        port.ReadPortByte(0x378);
        times.push_back(clock.Last() - resumed);
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto due = static_cast<std::int64_t>(i + 1) * kPeriod;
        EXPECT_GE(times[i], due) << "read " << i << " after the pause came in a burst";
        EXPECT_LT(times[i], due + 2 * clock.step) << "read " << i;
    }
}

TEST(SimulatedPort, ReadPeriodSwitchesBetweenPacedAndFreeRunning)
{
    AdvancingClock clock;
    SimulatedPort port(clock.Get());
    EXPECT_EQ(port.Describe(), "simulated port");

    port.SetReadPeriodNs(250);
    EXPECT_EQ(port.Describe(), "simulated port, 250 ns a read");
    const std::int64_t start = clock.Last();
    for (int i = 0; i < 100; ++i) {
        port.ReadPortByte(0x378);
    }
    EXPECT_GE(clock.Last() - start, 100 * 250);

    port.SetReadPeriodNs(0);
    EXPECT_EQ(port.Describe(), "simulated port");
    const std::int64_t callsBefore = *clock.calls;
    for (int i = 0; i < 100'000; ++i) {
        port.ReadPortByte(0x378);
    }
    // Free-running reads look at the clock only to re-anchor, not once a read.
    EXPECT_LT(*clock.calls - callsBefore, 1000);

    port.SetReadPeriodNs(SimulatedPort::kMaxReadPeriodNs + 1);
    EXPECT_EQ(port.readPeriodNs(), SimulatedPort::kMaxReadPeriodNs);
    port.SetReadPeriodNs(-5);
    EXPECT_EQ(port.readPeriodNs(), 0);
}

} // namespace
} // namespace portio
