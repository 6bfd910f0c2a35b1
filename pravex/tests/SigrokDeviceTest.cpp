/*
 * Tests run the libsigrok-backed SigrokDevice with its demo driver: a scan that lists channels and
 * rates, a triggered capture through DeviceSource, a long capture stopped from another thread, and
 * the sorting of driver messages into fault kinds. They need libsigrok and its demo driver at run
 * time.
 */
#include <pravex/DeviceSource.h>
#include <pravex/SigrokDevice.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// libsigrok 0.5.2 leaves 16 bytes of glib memory behind for each session it stops; its frames do not
// unwind, so the report shows glib alone. Only this binary, which runs libsigrok, passes over them.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this function at start-up; each line is a kind:pattern rule, and this
    // one ignores leaks whose stack passes through the glib library.
    return "leak:libglib-2.0.so\n";
}

namespace pravex {
namespace {

using ::testing::HasSubstr;

DeviceChoice Demo(std::string options = {})
{
    DeviceChoice c;
    std::string error;
    // Options follow the driver name directly, as in ":pattern=incremental". The parse result is
    // dereferenced without checking the error text.
    c.Spec = *ParseDeviceSpec("demo" + options, &error);
    return c;
}

TEST(SigrokDeviceTest, ScanFindsTheDemoWithItsLogicChannelsAndRates)
{
    SigrokDevice device;
    const DeviceSpec spec{"demo", {}, {}};
    DeviceError error;
    const auto found = device.Scan(&spec, &error);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Channels, (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}));
    EXPECT_EQ(found[0].Rates.Highest(), 1'000'000'000u);
    // 12345 Hz is offered although it is not a round value.
    EXPECT_TRUE(found[0].Rates.Offers(12345));
    const auto drivers = device.Drivers();
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), "fx2lafw"), drivers.end());
}

TEST(SigrokDeviceTest, TriggeredDemoCaptureHasTheEdgeAtThePreTriggerPosition)
{
    SigrokDevice device;
    DeviceSource source(device);
    AnalyzerSettings s;
    s.BufferSize = 1000;
    s.TriggerEnabled = true;
    s.TriggerRise = true;
    s.TriggerFall = false;
    s.TriggerSource = 7;
    s.PreTrigger = 10;
    DeviceChoice choice = Demo(":pattern=incremental");
    choice.Rate = 1'000'000;
    // 10 % of 1000 samples is 100 samples before the trigger, so the trigger sample is index 100.
    const auto result = source.Capture(choice, s);
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    ASSERT_EQ(result.TriggerAt, 100u); // d7 first rises at the demo's 128th sample
    EXPECT_EQ(result.Capture.Samples[99], 0x7F);
    EXPECT_EQ(result.Capture.Samples[100], 0x80);
}

TEST(SigrokDeviceTest, StopEndsALongDemoCaptureWithinASecondAndKeepsNothing)
{
    SigrokDevice device;
    DeviceSource source(device);
    AnalyzerSettings s;
    s.BufferSize = kMaxBufferSize; // at 1 kHz: hours
    DeviceChoice choice = Demo();
    choice.Rate = 1000;
    std::atomic<bool> stop{false};
    std::atomic<bool> sampling{false};
    std::chrono::steady_clock::time_point stoppedAt;
    // The stopper waits for the progress callback to report that sampling has begun, so the stop
    // hits a running capture and not its setup.
    std::thread stopper([&] {
        while (!sampling)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stoppedAt = std::chrono::steady_clock::now();
        stop = true;
    });
    const auto result = source.Capture(choice, s, &stop, [&](int) { sampling = true; });
    const auto ended = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(result.End, DeviceCaptureEnd::Stopped);
    EXPECT_TRUE(result.Capture.Samples.empty());
    // The time is measured from the stop request to Capture's return.
    EXPECT_LT(ended - stoppedAt, std::chrono::seconds(1));
}

TEST(SigrokDeviceTest, DriverMessagesAreSortedIntoFaults)
{
    // The second argument is false in the first two checks and true in the others.
    EXPECT_EQ(ClassifyDriverMessage("fx2lafw: Failed to open device: LIBUSB_ERROR_ACCESS", false),
              DeviceFault::Permission);
    EXPECT_EQ(ClassifyDriverMessage("resource: Failed to locate 'fx2lafw-saleae-logic.fw'.", false),
              DeviceFault::Firmware);
    EXPECT_EQ(ClassifyDriverMessage("usb: LIBUSB_ERROR_NO_DEVICE", true), DeviceFault::Gone);
    EXPECT_EQ(ClassifyDriverMessage("fx2lafw: LIBUSB_ERROR_IO", true), DeviceFault::Gone);
    EXPECT_EQ(ClassifyDriverMessage("something odd", true), DeviceFault::Failed);
}

} // namespace
} // namespace pravex
