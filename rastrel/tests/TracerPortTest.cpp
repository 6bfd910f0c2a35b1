#include <rastrel/SampleTrace.h>
#include <rastrel/TracerPort.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>

namespace rastrel {
namespace {

struct PortCase
{
    const char* selector;
    bool lpt1Present;
    std::int64_t readPeriodNs; // of the simulated port; -1: a ppdev port
};

TEST(TracerPort, DefaultSelectorFallsBackToTheSimulatedPortAtRealSpeed)
{
    const PortCase cases[] = {
        {"auto", false, portio::SimulatedPort::kBusReadNs},
        {"", false, portio::SimulatedPort::kBusReadNs},
        {" AUTO ", false, portio::SimulatedPort::kBusReadNs},
        {"auto", true, -1},
        {"sim", false, 0}, // asked for by name: the fast one
        {"SIM", true, 0},
        {"sim:250", false, 250},
    };
    for (const PortCase& c : cases) {
        const portio::DeviceExists exists = [&](const std::string& path) {
            return c.lpt1Present && path == "/dev/parport0";
        };
        std::string error;
        const auto port = MakeTracerPort(c.selector, 0x378, &error, exists);
        ASSERT_TRUE(port) << c.selector << ": " << error;
        if (c.readPeriodNs < 0) {
            EXPECT_TRUE(std::holds_alternative<portio::PpdevPort>(*port)) << c.selector;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<portio::SimulatedPort>(*port)) << c.selector;
        EXPECT_EQ(std::get<portio::SimulatedPort>(*port).readPeriodNs(), c.readPeriodNs) << c.selector;
    }

    std::string error;
    EXPECT_FALSE(MakeTracerPort("sim:0", 0x378, &error));
    EXPECT_NE(error.find("sim:0"), std::string::npos) << error;
    EXPECT_EQ(RealSpeedSimulatedPort().readPeriodNs(), portio::SimulatedPort::kBusReadNs);
}

// With every setting at its default (trigger channel 1, D = 1000, P = 0) the real-speed simulated
// port gives a capture with real signals: the calibration measures a microsecond a read, and the
// 33 ms of samples show the serial text, the PWM, both clocks and the counter. Time comes from a
// clock that moves on whenever it is read, so the run is exact and independent of the machine.
TEST(TracerPort, DefaultCaptureOnTheRealSpeedPortShowsTheSignals)
{
    constexpr std::int64_t kStep = 250; // ns the injected clock moves per look
    auto now = std::make_shared<std::int64_t>(0);
    portio::SimulatedPort port([now] { return std::exchange(*now, *now + kStep); });
    port.SetReadPeriodNs(portio::SimulatedPort::kBusReadNs);
    ASSERT_TRUE(port.Claim());

    TracerState state;
    PortSetUp(port, state);
    const SampleSettings settings = ReadSampleSettings("1000", "0", "1");
    NoInterruptControl interrupts;
    SampleTrace(port, state, settings.delay, settings.period, settings.triggerMask, false, interrupts);

    const WallClock days = [now] { return static_cast<double>(*now) / 86'400e9; };
    CalibrateReadTime(port, state, days);
    EXPECT_NEAR(state.readTimeUs, 1.0, 0.01);

    std::array<int, 8> changes{};
    for (std::size_t i = 1; i < state.TraceBuffer.size(); ++i) {
        const unsigned diff = state.TraceBuffer[i - 1] ^ state.TraceBuffer[i];
        for (unsigned bit = 0; bit < 8; ++bit) {
            changes[bit] += (diff >> bit) & 1;
        }
    }
    // 32767 us of samples: every line but the 2 Hz heartbeat changes, at its own rate.
    for (unsigned bit = 1; bit < 8; ++bit) {
        EXPECT_GT(changes[bit], 0) << "channel " << bit + 1 << " is flat";
    }
    EXPECT_NEAR(changes[3], 65, 1) << "1 kHz clock";
    EXPECT_NEAR(changes[4], 655, 1) << "10 kHz clock";
    EXPECT_NEAR(changes[5], 32, 1) << "counter bit 0";
    EXPECT_LE(changes[0], 1) << "heartbeat";
}

} // namespace
} // namespace rastrel
