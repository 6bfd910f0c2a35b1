/*
 * Tests how port selectors resolve and how MakePort builds each backend or refuses a selector with
 * one line of text. It also checks that unclaimable ppdev and direct ports read as a floating bus,
 * and that SetRealtime restores the scheduling it found. Device presence is faked through a
 * DeviceExists callback, so the results do not depend on the machine's /dev.
 */
#include <portio/AnyPort.h>

#include <gtest/gtest.h>
#include <testing/TempDir.h>

#include <sched.h>
#include <set>
#include <sys/resource.h>

namespace portio {
namespace {

// One resolution case: the selector text, the port base, the device paths that exist, and the
// expected resolved selector.
struct ResolveCase
{
    const char* selector;
    std::uint16_t base;
    std::set<std::string> devices; // what exists under /dev in this case
    const char* resolved;
};

// Lets gtest print a case readably when it fails.
void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << '"' << c.selector << "\" at 0x" << std::hex << c.base << " with " << c.devices.size() << " device(s)";
}

class ResolveSelectorCase : public testing::TestWithParam<ResolveCase>
{};

TEST_P(ResolveSelectorCase, Resolves)
{
    const ResolveCase& c = GetParam();
    // Only the paths in the case's set exist, so the result does not depend on the machine running
    // the test.
    const DeviceExists exists = [&](const std::string& path) { return c.devices.count(path) != 0; };
    EXPECT_EQ(ResolveSelector(c.selector, c.base, exists), c.resolved);
}

const std::set<std::string> kNone;
const std::set<std::string> kBoth{"/dev/parport0", "/dev/parport1"};
const std::set<std::string> kOnlySecond{"/dev/parport1"};

// "auto" becomes ppdev only when the device for its base exists, with 0x378 mapping to parport0
// and 0x278 to parport1; otherwise it becomes "sim". Keywords are trimmed and matched without
// case, while script paths keep their case and any extra colons. Bare "ppdev" picks the device
// from the base even if that device is missing. An unknown word such as "lpt1" passes through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Selectors, ResolveSelectorCase,
    testing::Values(ResolveCase{"auto", 0x378, kNone, "sim"}, ResolveCase{"auto", 0x378, kBoth, "ppdev:/dev/parport0"},
                    ResolveCase{"auto", 0x278, kBoth, "ppdev:/dev/parport1"},
                    // The device must be the one for the base, not any device.
                    ResolveCase{"auto", 0x378, kOnlySecond, "sim"},
                    ResolveCase{"auto", 0x278, kOnlySecond, "ppdev:/dev/parport1"},
                    ResolveCase{"", 0x378, kBoth, "ppdev:/dev/parport0"}, ResolveCase{"  AUTO ", 0x278, kNone, "sim"},
                    ResolveCase{"ppdev", 0x378, kNone, "ppdev:/dev/parport0"},
                    ResolveCase{"PPDEV", 0x278, kNone, "ppdev:/dev/parport1"},
                    ResolveCase{"ppdev:/dev/parport3", 0x378, kNone, "ppdev:/dev/parport3"},
                    ResolveCase{"Sim", 0x378, kBoth, "sim"}, ResolveCase{" SIM:250 ", 0x378, kBoth, "sim:250"},
                    ResolveCase{"direct", 0x278, kBoth, "direct"},
                    ResolveCase{"Script:Dir/Foo.BIN", 0x378, kNone, "script:Dir/Foo.BIN"},
                    ResolveCase{"script:a:b", 0x378, kNone, "script:a:b"}, ResolveCase{"lpt1", 0x378, kBoth, "lpt1"}));

class MakePortTest : public testing::Test
{
protected:
    testsupport::TempDir m_dir{"portio-make"};
};

TEST_F(MakePortTest, BuildsEachBackend)
{
    // The script holds the two bytes 0x11 and 0x22.
    const auto script = m_dir.Write("bytes.bin", "\x11\x22");
    // Only parport0 exists, so "auto" at 0x378 gets ppdev while "auto" at 0x278 falls back to sim.
    const DeviceExists lpt1 = [](const std::string& path) { return path == "/dev/parport0"; };
    std::string error;

    auto sim = MakePort("sim", 0x378, &error, lpt1);
    ASSERT_TRUE(sim) << error;
    EXPECT_TRUE(std::holds_alternative<SimulatedPort>(*sim));
    EXPECT_EQ(DescribePort(*sim), "simulated port");

    // Both ends of the accepted range of 1 to 1,000,000 ns build a paced port.
    for (const auto& [selector, period] :
         {std::pair{"sim:1000", 1000}, std::pair{"Sim:1", 1}, std::pair{"sim:1000000", 1'000'000}}) {
        auto paced = MakePort(selector, 0x378, &error, lpt1);
        ASSERT_TRUE(paced) << selector << ": " << error;
        ASSERT_TRUE(std::holds_alternative<SimulatedPort>(*paced));
        EXPECT_EQ(std::get<SimulatedPort>(*paced).readPeriodNs(), period);
    }
    EXPECT_EQ(std::get<SimulatedPort>(*sim).readPeriodNs(), 0) << "plain sim runs free";

    auto scripted = MakePort("script:" + script.string(), 0x378, &error, lpt1);
    ASSERT_TRUE(scripted) << error;
    EXPECT_EQ(ReadPortByte(*scripted, 0x378), 0x11);
    EXPECT_EQ(ReadPortByte(*scripted, 0x378), 0x22);
    // Claiming rewinds the script, so the third read returns 0x11 again, and a control write reads
    // back unchanged.
    EXPECT_TRUE(ClaimPort(*scripted));
    EXPECT_EQ(ReadPortByte(*scripted, 0x378), 0x11);
    WritePortByte(*scripted, 0x37A, 0x20);
    EXPECT_EQ(ReadPortByte(*scripted, 0x37A), 0x20);

    auto automatic = MakePort("auto", 0x378, &error, lpt1);
    ASSERT_TRUE(automatic) << error;
    ASSERT_TRUE(std::holds_alternative<PpdevPort>(*automatic));
    EXPECT_EQ(std::get<PpdevPort>(*automatic).device(), "/dev/parport0");
    EXPECT_EQ(std::get<PpdevPort>(*automatic).base(), 0x378);

    auto fallback = MakePort("auto", 0x278, &error, lpt1);
    ASSERT_TRUE(fallback) << error;
    EXPECT_TRUE(std::holds_alternative<SimulatedPort>(*fallback));

    auto direct = MakePort("direct", 0x278, &error, lpt1);
    ASSERT_TRUE(direct) << error;
    // A direct port is built without being claimed, so this test needs no privilege.
    ASSERT_TRUE(std::holds_alternative<DirectPort>(*direct));
    EXPECT_EQ(DescribePort(*direct), "direct I/O at 0x278");
}

// Each refusal must contain the expected text, fit on a single line, and must not build a port.
TEST_F(MakePortTest, RefusesWithOneClearLine)
{
    const auto empty = m_dir.Write("empty.bin", "");
    const struct
    {
        std::string selector;
        std::string expected;
    } cases[] = {
        {"lpt1", "unknown port selector \"lpt1\""},
        {"sim:fast", "port selector \"sim:fast\" needs a read time of 1 to 1000000 ns (sim:NNN)"},
        {"sim:", "needs a read time"},
        {"sim:0", "needs a read time"},
        {"sim:1000001", "needs a read time"},
        {"sim:-5", "needs a read time"},
        {"sim:+5", "needs a read time"},
        {"sim:12ns", "needs a read time"},
        {"sim:99999999999999999999", "needs a read time"},
        {"script:", "needs a file name"},
        {"script:" + (m_dir / "missing.bin").string(), (m_dir / "missing.bin").string()},
        {"script:" + empty.string(), "is empty"},
        {"ppdev:", "needs a device"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MakePort(c.selector, 0x378, &error)) << c.selector;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.selector << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // A null error pointer is allowed and still yields failure.
    EXPECT_FALSE(MakePort("nonsense", 0x378, nullptr)); // no error text wanted
}

// Neither a missing device nor a file that is not a parallel port may be claimed; the port then
// reads like an empty bus instead of touching anything.
TEST_F(MakePortTest, PpdevClaimFailsOnMissingOrForeignDevice)
{
    const auto regular = m_dir.Write("not-a-port", "x");
    for (const std::string& device : {(m_dir / "parport9").string(), regular.string()}) {
        // A missing device fails at open. The regular file opens but fails the ppdev ioctls, so it
        // is not claimed either.
        PpdevPort port(device, 0x378);
        EXPECT_FALSE(port.Claim()) << device;
        EXPECT_FALSE(port.claimed());
        // Unclaimed, every read returns 0xFF, the write does nothing, and a second Release is
        // harmless.
        EXPECT_EQ(port.ReadPortByte(0x378), 0xFF);
        EXPECT_EQ(port.ReadPortByte(0x37A), 0xFF);
        port.WritePortByte(0x37A, 0x20);
        port.Release();
        port.Release();
        // Describe returns the device path as given.
        EXPECT_EQ(port.Describe(), device);
    }
}

TEST(DirectPort, UnclaimedPortReadsFloatingBusAndNeverFaults)
{
    DirectPort port(0x378);
    EXPECT_FALSE(port.claimed());
    EXPECT_EQ(port.ReadPortByte(0x378), 0xFF);
    // 0x77A is base + 0x402, which is outside the three registers.
    EXPECT_EQ(port.ReadPortByte(0x77A), 0xFF);
    port.WritePortByte(0x37A, 0x20);
    port.Release();
}

// A capture raises the priority and must leave the process exactly as it found it.
TEST(SetRealtime, RestoresTheSchedulingItFound)
{
    // Records the scheduler policy, priority and nice value before the calls, so the test can
    // compare them afterwards.
    const int policy = sched_getscheduler(0);
    sched_param param{};
    ASSERT_EQ(sched_getparam(0, &param), 0);
    const int nice = getpriority(PRIO_PROCESS, 0);

    SetRealtime(true);
    SetRealtime(true); // a second raise must not overwrite what is to be restored
    SetRealtime(false);
    SetRealtime(false);

    sched_param after{};
    ASSERT_EQ(sched_getparam(0, &after), 0);
    EXPECT_EQ(sched_getscheduler(0), policy);
    EXPECT_EQ(after.sched_priority, param.sched_priority);
    // Nice is compared too, because SetRealtime raises it instead when switching to SCHED_FIFO
    // fails.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nice);
}

} // namespace
} // namespace portio
