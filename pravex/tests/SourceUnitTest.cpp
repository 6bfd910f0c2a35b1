/*
 * Tests the choice between the parallel port and a sampling device. It covers saving and loading
 * that choice, and falling back to the port when the saved device cannot be used at start. It also
 * covers the device dialog's rate and channel lists and its checks, and captures taken through
 * MainUnit from a fake device.
 */
#include "FakeDevice.h"
#include "FakePlatform.h"
#include "RecordingPrompts.h"
#include <pravex/MainUnit.h>
#include <pravex/SourceUnit.h>
#include <testing/TempDir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pravex {
namespace {

using ::testing::HasSubstr;

TEST(SourceUnitTest, ThePortIsTheDefaultAndADeviceChoiceIsKeptInItsOwnSection)
{
    testsupport::TempDir dir("source");
    const auto ini = dir / "pravex.ini";
    // With no settings file yet, the port is the source.
    EXPECT_FALSE(LoadSourceSettings(ini).UseDevice);
    SourceSettings s;
    s.UseDevice = true;
    s.Device.Spec = *ParseDeviceSpec("fx2lafw:conn=1.5:voltage_threshold=1.5", nullptr);
    s.Device.Rate = 24'000'000;
    s.Device.Channels = {"D2", "D0"};
    ASSERT_TRUE(SaveSourceSettings(ini, s));
    EXPECT_THAT(dir.Read("pravex.ini"), HasSubstr("[source]"));
    const SourceSettings back = LoadSourceSettings(ini);
    EXPECT_TRUE(back.UseDevice);
    EXPECT_EQ(back.Device.Spec, s.Device.Spec);
    EXPECT_EQ(back.Device.Rate, s.Device.Rate);
    EXPECT_EQ(back.Device.Channels, s.Device.Channels);

    // A damaged entry gives the port.
    testsupport::WriteFile(ini, "[source]\nsource=device\ndevice=:conn=1\n");
    // The device entry here has nothing before its first colon, and loading it gives the port
    // instead of a device.
    EXPECT_FALSE(LoadSourceSettings(ini).UseDevice);
}

TEST(SourceUnitTest, AMissingDeviceAtStartFallsBackToThePortWithAMessage)
{
    FakeDevice device(8);
    DeviceSource source(device);
    SourceSettings saved;
    saved.UseDevice = true;
    saved.Device.Spec.Driver = "fake";
    std::string message;
    // A saved device that the fake offers is kept, and no message is written.
    EXPECT_TRUE(StartUpSource(source, saved, &message).UseDevice);
    EXPECT_TRUE(message.empty());

    saved.Device.Spec.Conn = "9.9"; // unplugged
    EXPECT_FALSE(StartUpSource(source, saved, &message).UseDevice);
    EXPECT_THAT(message, HasSubstr("nebylo nalezeno"));
    EXPECT_THAT(message, HasSubstr("Vzorkuje se z paralelního portu."));

    saved.Device.Spec.Conn.clear();
    // A rate the device no longer offers also falls back, and the message lists the rates it does
    // offer.
    saved.Device.Rate = 5; // no longer offered
    EXPECT_FALSE(StartUpSource(source, saved, &message).UseDevice);
    EXPECT_THAT(message, HasSubstr("Nabízí: 1 kHz, 1 MHz."));
}

TEST(SourceUnitTest, TheDialogListsRatesChannelsAndChecksTheChoice)
{
    FakeDevice device(12);
    DeviceSource source(device);
    DeviceDialogUnit dialog(source);
    const auto rows = dialog.ScanClick(device);
    ASSERT_EQ(rows, (std::vector<std::string>{"fake – Fake analyzer – 1.4"}));
    // Rates are listed highest first.
    EXPECT_EQ(dialog.Rates(0), (std::vector<std::uint64_t>{1'000'000, 1000}));
    device.Info.Rates = {{}, 1, 1'000'000'000, 1};
    dialog.ScanClick(device);
    const auto ranged = dialog.Rates(0);
    EXPECT_EQ(ranged.front(), 1'000'000'000u);
    // From 1 Hz to 1 GHz the 1, 2, 5 steps give three per decade over nine decades (27 rates), and
    // 1 GHz itself makes 28.
    EXPECT_EQ(ranged.size(), 28u); // 1, 2, 5 in every decade up to 1 GHz

    std::string error;
    // Channel indices become D-names in the order given. The spec text takes its conn from the
    // scanned row and appends the option text.
    const auto choice = dialog.OkClick(0, 2'000'000, {9, 0}, "pattern=incremental", AnalyzerSettings{}, &error);
    ASSERT_TRUE(choice) << error;
    EXPECT_EQ(DeviceSpecText(choice->Spec), "fake:conn=1.4:pattern=incremental");
    EXPECT_EQ(choice->Channels, (std::vector<std::string>{"D9", "D0"}));
    EXPECT_FALSE(dialog.OkClick(0, 2'000'000, {}, "", AnalyzerSettings{}, &error));
    EXPECT_THAT(error, HasSubstr("aspoň jeden kanál"));
    EXPECT_FALSE(dialog.OkClick(0, 2'000'000, {0}, "oops", AnalyzerSettings{}, &error));
    EXPECT_THAT(error, HasSubstr("KLÍČ=HODNOTA"));
    // Row 3 does not exist, because the scan listed one device.
    EXPECT_FALSE(dialog.OkClick(3, 2'000'000, {0}, "", AnalyzerSettings{}, &error));

    device.Info.Channels.clear();
    device.ScanFault = {DeviceFault::Permission, ""};
    // A permission fault while scanning gives no rows and a status that points at the plugdev
    // group.
    EXPECT_TRUE(dialog.ScanClick(device).empty());
    EXPECT_THAT(dialog.Status, HasSubstr("plugdev"));
}

/// Go on a device: the capture lands in the shown buffer with the device's names; a fault keeps the
/// capture shown before and says why.
TEST(SourceUnitTest, GoCapturesFromTheChosenDeviceIntoTheSameBuffer)
{
    test::FakeCounter counter;
    test::ScriptFactory factory;
    test::RecordingPrompts prompts;
    Analyzer analyzer;
    PortUnit port(
        counter, [](bool) {}, factory.Make());
    MainUnit main(analyzer, port, prompts);
    main.SetListener(&prompts);
    analyzer.Settings.BufferSize = 2000;
    ASSERT_TRUE(ResizeSampleBuffer(analyzer));
    // Go is disabled here as if no port were present, so enabling it below comes from the device
    // alone.
    main.View.GoEnabled = false; // no port

    FakeDevice device(8);
    device.Stream = Counting(4000);
    DeviceSource source(device);
    DeviceChoice choice;
    choice.Spec.Driver = "fake";
    choice.Channels = {"D3", "D1"};
    main.UseDevice(&source, choice);
    EXPECT_TRUE(main.View.GoEnabled);
    ASSERT_EQ(main.GoBtClick(), CaptureOutcome::FreeRunning);
    EXPECT_EQ(analyzer.State.Graph.Lines[0].Name, "D3");
    EXPECT_EQ(analyzer.State.Graph.Lines[1].Name, "D1");
    EXPECT_EQ(analyzer.State.SampleRate, 1e6);
    // Logical sample 11 is expected to come from the count 10, binary 1010. Its bit 3 (channel D3)
    // lands in bit 0 and its bit 1 (D1) in bit 1, so both are set and the sample is 3.
    EXPECT_EQ(*LogicalSample(analyzer, 11), ((10 >> 3) & 1) | (((10 >> 1) & 1) << 1));
    const std::uint64_t serial = analyzer.State.CaptureSerial;
    const std::vector<std::uint8_t> shown = analyzer.State.SampleBuffer;

    device.AcquireFault = {DeviceFault::Gone, "LIBUSB_ERROR_NO_DEVICE"};
    // An acquisition fault drops the capture: one error is shown, the serial and buffer stay as
    // they were, Go stays enabled and no capture is running.
    EXPECT_EQ(main.GoBtClick(), CaptureOutcome::Dropped);
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_THAT(prompts.Errors[0], HasSubstr("odpojeno"));
    EXPECT_EQ(analyzer.State.CaptureSerial, serial);
    EXPECT_EQ(analyzer.State.SampleBuffer, shown);
    EXPECT_TRUE(main.View.GoEnabled);
    EXPECT_FALSE(main.View.Capturing);

    main.UseDevice(nullptr);
    EXPECT_FALSE(main.View.GoEnabled) << "the port's state comes back";
}

} // namespace
} // namespace pravex
