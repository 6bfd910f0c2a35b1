/*
 * Tests DeviceSource against a FakeDevice: parsing and reprinting device specs, mapping the
 * device's channels onto up to eight capture lines, rejecting bad choices before the device is
 * touched, capping the buffer, reporting faults, triggers, time-out, stop, progress and short
 * captures. Each test builds a FakeDevice, sets its Stream, Info, faults or poll hook, wraps it in
 * a DeviceSource and calls Capture with a DeviceChoice and AnalyzerSettings. It then checks the
 * returned end state, samples, names, message and trigger position. It also checks
 * device.LastRequest, which records what DeviceSource asked of the device.
 */
#include "FakeDevice.h"

#include <pravex/DeviceSource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pravex {
namespace {

using ::testing::HasSubstr;

// Only the buffer size is set; every other setting keeps its default, so triggers are off unless a
// test turns them on.
AnalyzerSettings Settings(std::int32_t samples)
{
    AnalyzerSettings s;
    s.BufferSize = samples;
    return s;
}

// Driver "fake" is the one the FakeDevice answers to. No channels means the first eight, and rate
// 0 lets DeviceSource take the device's highest rate, as the first capture test shows.
DeviceChoice Choice(std::vector<std::string> channels = {}, std::uint64_t rate = 0)
{
    DeviceChoice c;
    c.Spec.Driver = "fake";
    c.Channels = std::move(channels);
    c.Rate = rate;
    return c;
}

TEST(DeviceSpecTest, ParsesDriverConnectionAndOptions)
{
    std::string error;
    const auto spec = ParseDeviceSpec("fx2lafw:conn=1.5:samplerate=1M:pattern=incremental", &error);
    ASSERT_TRUE(spec) << error;
    EXPECT_EQ(spec->Driver, "fx2lafw");
    EXPECT_EQ(spec->Conn, "1.5");
    ASSERT_EQ(spec->Options.size(), 2u);
    EXPECT_EQ(spec->Options[1], (std::pair<std::string, std::string>{"pattern", "incremental"}));
    // Printing the parsed spec gives back the exact input text, with the options in their original
    // order.
    EXPECT_EQ(DeviceSpecText(*spec), "fx2lafw:conn=1.5:samplerate=1M:pattern=incremental");
    // The bad specs are: empty, no driver before the first colon, an option with no '=', and an
    // option with an empty key. Each must fail and leave a non-empty error.
    for (const char* bad : {"", ":conn=1", "demo:conn", "demo:=3"}) {
        EXPECT_FALSE(ParseDeviceSpec(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DeviceSourceTest, FirstEightChannelsLandOnTheLinesWithTheDevicesNames)
{
    FakeDevice device(12);
    device.Stream = Counting(3000);
    DeviceSource source(device);
    const auto result = source.Capture(Choice(), Settings(2000));
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    ASSERT_EQ(result.Capture.Samples.size(), 2000u);
    EXPECT_EQ(result.Capture.Samples[300], 300 & 0xFF);
    EXPECT_EQ(result.Capture.Names, (std::vector<std::string>{"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}));
    EXPECT_EQ(result.Capture.SampleRate, 1e6); // the device's highest
    EXPECT_EQ(device.LastRequest.Samples, 2000u);
}

TEST(DeviceSourceTest, ChannelsChosenByNameOrNumberInTheUsersOrder)
{
    FakeDevice device(12);
    device.Stream = Counting(5000); // two bytes a sample: D8..D11 in the second
    DeviceSource source(device);
    // "D9" is matched by name and "3" by 1-based number, so it is the device's D2; lines follow
    // the user's order, D9 on bit 0 and D2 on bit 1.
    const auto result = source.Capture(Choice({"D9", "3"}), Settings(4096));
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    EXPECT_EQ(result.Capture.Names, (std::vector<std::string>{"D9", "D2"}));
    for (const std::size_t k : {0u, 4u, 512u, 1024u + 4u}) {
        // D9 is bit 9 of the counted value and D2 is bit 2. For example, k=4 gives 0|1<<1 = 2,
        // k=512 gives 1, and k=1028 gives 3.
        const std::uint8_t want = static_cast<std::uint8_t>(((k >> 9) & 1u) | (((k >> 2) & 1u) << 1));
        EXPECT_EQ(result.Capture.Samples[k], want) << k;
    }
}

TEST(DeviceSourceTest, RatesAndChannelsTheDeviceDoesNotOfferAreListed)
{
    FakeDevice device(8);
    // The device offers only 20 kHz and 1 MHz, which is the list the rate error must quote.
    device.Info.Rates = {{20'000, 1'000'000}, 0, 0, 0};
    DeviceSource source(device);
    struct Case
    {
        DeviceChoice choice;
        std::vector<const char*> said;
    };
    // Each case must fail with every listed piece of text. The cases are: a rate not offered; an
    // unknown channel name, where the message lists the channels as "1 D0" through "8 D7"; an
    // out-of-range number; the same channel chosen by name and by number; and nine channels where
    // eight lines exist.
    const Case cases[] = {
        {Choice({}, 500'000), {"nenabízí vzorkovací kmitočet 500 kHz", "Nabízí: 20 kHz, 1 MHz."}},
        {Choice({"D8"}), {"nemá kanál \"D8\"", "1 D0", "8 D7"}},
        {Choice({"9"}), {"nemá kanál \"9\""}},
        {Choice({"D1", "2"}), {"vybrán dvakrát"}},
        {Choice({"1", "2", "3", "4", "5", "6", "7", "8", "D0"}), {"nejvýše lze 8"}},
    };
    for (const Case& c : cases) {
        const auto result = source.Capture(c.choice, Settings(1000));
        EXPECT_EQ(result.End, DeviceCaptureEnd::Failed);
        EXPECT_TRUE(result.Capture.Samples.empty());
        for (const char* text : c.said)
            EXPECT_THAT(result.Message, HasSubstr(text));
    }
    EXPECT_EQ(device.Acquisitions, 0) << "nothing reaches the device before the choice is checked";
}

TEST(DeviceSourceTest, BufferSizeIsCappedAtTheDevicesLimit)
{
    FakeDevice device(8);
    device.Info.MaxSamples = 1500;
    device.Stream = Counting(4000);
    DeviceSource source(device);
    const auto result = source.Capture(Choice(), Settings(100000));
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    EXPECT_EQ(device.LastRequest.Samples, 1500u);
    EXPECT_EQ(result.Capture.Samples.size(), 1500u);
}

TEST(DeviceSourceTest, FaultsNameTheirCureAndKeepNothing)
{
    struct Case
    {
        DeviceFault fault;
        bool inScan;
        std::vector<const char*> said;
    };
    const Case cases[] = {
        {DeviceFault::Permission, true, {"nemáte oprávnění", "plugdev", "60-libsigrok.rules", "LIBUSB_ERROR_ACCESS"}},
        {DeviceFault::Permission, false, {"nemáte oprávnění", "plugdev"}},
        {DeviceFault::Firmware, true, {"firmware", "sigrok-firmware-fx2lafw"}},
        {DeviceFault::Gone, false, {"odpojeno", "zahozen"}},
        {DeviceFault::Failed, false, {"ohlásilo chybu"}},
    };
    for (const Case& c : cases) {
        FakeDevice device(8);
        device.Stream = Counting(600); // half the buffer arrives before the fault
        (c.inScan ? device.ScanFault : device.AcquireFault) = {c.fault, "LIBUSB_ERROR_ACCESS"};
        DeviceSource source(device);
        const auto result = source.Capture(Choice(), Settings(1000));
        EXPECT_EQ(result.End, DeviceCaptureEnd::Failed);
        EXPECT_TRUE(result.Capture.Samples.empty());
        for (const char* text : c.said)
            EXPECT_THAT(result.Message, HasSubstr(text)) << static_cast<int>(c.fault);
    }
}

TEST(DeviceSourceTest, UnknownDriverAndMissingDeviceAreToldApart)
{
    FakeDevice device(8);
    DeviceSource source(device);
    DeviceChoice choice = Choice();
    choice.Spec.Driver = "nosuch";
    // An unknown driver and a known driver with no device at the given connection must give
    // different messages.
    EXPECT_THAT(source.Capture(choice, Settings(100)).Message,
                HasSubstr("Ovladač \"nosuch\" knihovna libsigrok nezná"));
    choice.Spec.Driver = "fake";
    choice.Spec.Conn = "3.9";
    EXPECT_THAT(source.Capture(choice, Settings(100)).Message, HasSubstr("nebylo nalezeno"));
}

TEST(DeviceSourceTest, OneLineTriggerGoesToTheDeviceWithThePreTrigger)
{
    FakeDevice device(8);
    device.Stream = Counting(1000);
    device.TriggerBefore = 250;
    DeviceSource source(device);
    AnalyzerSettings s = Settings(1000);
    s.TriggerEnabled = true;
    s.TriggerRise = true;
    s.TriggerFall = false;
    // Source 1 is the second chosen line, so the trigger goes to whichever device channel fills
    // that line.
    s.TriggerSource = 1;
    s.PreTrigger = 25;
    const auto result = source.Capture(Choice({"D5", "D6"}), s);
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    ASSERT_TRUE(device.LastRequest.Trigger);
    EXPECT_EQ(device.LastRequest.Trigger->Channel, 6u); // line d1 is the device's D6
    EXPECT_EQ(device.LastRequest.Trigger->Kind, DeviceTrigger::Edge::Rise);
    // The pre-trigger value is passed to the device unchanged. TriggerAt comes from where the
    // device reports its trigger, which here is 250 samples in.
    EXPECT_EQ(device.LastRequest.PreTrigger, 25);
    EXPECT_EQ(result.TriggerAt, 250u);

    s.TriggerSource = 4; // only two lines chosen
    EXPECT_THAT(source.Capture(Choice({"D5", "D6"}), s).Message, HasSubstr("jen 2 kanálů"));
}

TEST(DeviceSourceTest, AnyLineTriggerPutsTheEdgeAtThePreTriggerPosition)
{
    FakeDevice device(8);
    // Quiet for 5000 samples, then a fall of the byte, then counting.
    device.Stream.assign(5000, 0x40);
    for (int k = 0; k < 3000; ++k)
        device.Stream.push_back(static_cast<std::uint8_t>(k & 0x3F));
    DeviceSource source(device);
    AnalyzerSettings s = Settings(1000);
    s.TriggerEnabled = true;
    s.TriggerFall = true;
    s.TriggerRise = false;
    // Source 8 means any line. The device cannot trigger on that, so DeviceSource finds the edge
    // itself in the stream.
    s.TriggerSource = 8;
    s.PreTrigger = 30;
    const auto result = source.Capture(Choice(), s);
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done) << result.Message;
    EXPECT_FALSE(device.LastRequest.Trigger) << "the device cannot trigger on any line";
    EXPECT_EQ(device.LastRequest.Samples, 0u) << "it streams until the sink has enough";
    ASSERT_EQ(result.Capture.Samples.size(), 1000u);
    // A pre-trigger of 30 on a 1000-sample buffer puts the falling edge at 300. So sample 299 is
    // the last quiet 0x40, sample 300 is the first counted 0x00, and sample 999 is count 699.
    EXPECT_EQ(result.TriggerAt, 300u);
    EXPECT_EQ(result.Capture.Samples[299], 0x40);
    EXPECT_EQ(result.Capture.Samples[300], 0x00);
    EXPECT_EQ(result.Capture.Samples[999], 699 & 0x3F);
}

TEST(DeviceSourceTest, TimeOutStopAndProgress)
{
    FakeDevice device(8);
    device.Stream.assign(100, 0x55); // never changes: the trigger waits
    device.Endless = true;
    DeviceSource source(device);
    AnalyzerSettings s = Settings(1000);
    s.TriggerEnabled = true;
    s.TriggerSource = 8;
    s.TimeOut = 2;
    std::int64_t now = 0;
    // The injected clock moves only when the device polls, so the time-out is reached without any
    // real waiting.
    device.OnPoll = [&] { now += 500; };
    auto result = source.Capture(Choice(), s, nullptr, {}, [&] { return now; });
    EXPECT_EQ(result.End, DeviceCaptureEnd::TimedOut);
    EXPECT_THAT(result.Message, HasSubstr("časovým omezením 2s"));
    EXPECT_TRUE(result.Capture.Samples.empty());

    // Stop before the buffer is full keeps nothing.
    std::atomic<bool> stop{false};
    s.TriggerEnabled = false;
    device.Stream.assign(100, 0x01);
    // Stop is raised at the first poll. The endless stream can never fill 100000 samples, so the
    // capture ends Stopped, with progress below 100.
    device.OnPoll = [&] { stop = true; };
    std::vector<int> progress;
    result = source.Capture(Choice(), Settings(100000), &stop, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(result.End, DeviceCaptureEnd::Stopped);
    EXPECT_TRUE(result.Capture.Samples.empty());
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.back(), 100);

    // A whole capture reports its way up to 100.
    device.Endless = false;
    device.OnPoll = {};
    stop = false;
    device.Stream = Counting(10000);
    progress.clear();
    result = source.Capture(Choice(), Settings(10000), &stop, [&](int p) { progress.push_back(p); });
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done);
    // Progress must never go down, and it must reach 100 only for a finished capture.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

TEST(DeviceSourceTest, ADeviceThatEndsEarlyGivesWhatItSentWithANotice)
{
    FakeDevice device(8);
    device.Stream = Counting(700);
    DeviceSource source(device);
    const auto result = source.Capture(Choice(), Settings(1000));
    // A stream that ends at 700 of 1000 samples is still Done. The 700 samples are kept, and the
    // message gives both counts.
    ASSERT_EQ(result.End, DeviceCaptureEnd::Done);
    EXPECT_EQ(result.Capture.Samples.size(), 700u);
    EXPECT_THAT(result.Message, HasSubstr("poslalo jen 700 vzorků z 1000"));
}

} // namespace
} // namespace pravex
