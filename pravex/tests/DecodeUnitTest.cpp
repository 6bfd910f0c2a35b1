#include <pravex/DecodeUnit.h>
#include <pravex/IniFileUnit.h>
#include <profile/PrivateProfile.h>
#include <testing/TempDir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace pravex {
namespace {

using ::testing::HasSubstr;
using Report = std::variant<std::pair<std::uint64_t, double>, DecodeOutcome>;

/// The window's part: the runner's reports are queued and handed to the unit on the test's thread.
class DecodeUnitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_runner = std::make_unique<DecodeRunner>(); }
    static void TearDownTestSuite() { s_runner.reset(); }

    DecodeUnitTest()
    {
        analyzer.State.WinDir = dir.path();
        s_runner->SetHandlers(
            [this](std::uint64_t job, double share) {
                Queue(std::pair{job, share});
            },
            [this](const DecodeOutcome& outcome) { Queue(outcome); });
        unit.onResult = [this](const std::shared_ptr<const DecodeResult>& result) { results.push_back(result); };
        // 0x55 8N1 on d0 at 10 000 Bd, sampled at 1 MHz.
        std::vector<std::uint8_t> samples(300, 0xFF);
        const auto hold = [&](bool high) { samples.insert(samples.end(), 100, high ? 0xFF : 0xFE); };
        hold(false);
        for (int bit = 0; bit < 8; ++bit)
            hold((0x55 >> bit) & 1);
        samples.insert(samples.end(), 500, 0xFF);
        analyzer.Settings.BufferSize = static_cast<std::int32_t>(samples.size());
        samples.resize(samples.size() + kBufferMargin);
        analyzer.State.SampleBuffer = samples;
        analyzer.State.SampleRate = 1e6;
        analyzer.State.CaptureSerial = 1;
    }
    ~DecodeUnitTest() override { s_runner->SetHandlers({}, {}); }

    void Queue(Report report)
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(std::move(report));
        m_changed.notify_all();
    }

    /// Hands the reports to the unit until a job's end has been handed over.
    void PumpUntilFinished()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_reports.empty(); });
            Report report = std::move(m_reports.front());
            m_reports.pop_front();
            lock.unlock();
            if (const auto* progress = std::get_if<0>(&report)) {
                unit.Progress(progress->first, progress->second);
                continue;
            }
            unit.Finished(std::get<1>(report));
            return;
        }
    }

    static std::unique_ptr<DecodeRunner> s_runner;
    testsupport::TempDir dir;
    Analyzer analyzer;
    DecodeUnit unit{analyzer, s_runner.get()};
    std::vector<std::shared_ptr<const DecodeResult>> results;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Report> m_reports;
};

std::unique_ptr<DecodeRunner> DecodeUnitTest::s_runner;

TEST_F(DecodeUnitTest, ANewSetupIsSavedAndDecodesTheCaptureHeld)
{
    unit.SetupChanged({{"uart", {{"rx", "d0"}, {"baudrate", "10000"}}}});
    EXPECT_EQ(LoadDecoderSetup(analyzer.State), analyzer.Settings.Decoders);
    EXPECT_TRUE(unit.View.Running);
    EXPECT_EQ(unit.View.Status, "Dekóduji... 0 %");
    PumpUntilFinished();

    EXPECT_FALSE(unit.View.Running);
    ASSERT_TRUE(unit.View.Result);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], unit.View.Result);
    EXPECT_EQ(unit.View.Status, "Dekódováno: " + ItemCount(unit.View.Result->Annotations.size()) + ".");
    const auto& items = unit.View.Result->Annotations;
    EXPECT_TRUE(
        std::any_of(items.begin(), items.end(), [](const AnnotationRef& a) { return a.Texts.front() == "55"; }));

    // The same capture with the same stack is not decoded again (a capture dropped on Stop).
    unit.CaptureChanged();
    EXPECT_FALSE(unit.View.Running);
    EXPECT_EQ(results.size(), 1u);

    // A new capture drops the old items at once and decodes again.
    analyzer.State.CaptureSerial = 2;
    unit.CaptureChanged();
    EXPECT_TRUE(unit.View.Running);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1]);
    PumpUntilFinished();
    EXPECT_TRUE(unit.View.Result);

    // No stack: nothing runs and nothing is shown.
    unit.SetupChanged({});
    EXPECT_FALSE(unit.View.Running);
    EXPECT_FALSE(unit.View.Result);
    EXPECT_EQ(unit.View.Status, "");

    // A stack in the settings that could not be read says so where the decoding status shows.
    profile::PrivateProfile(SettingsFilePath(analyzer.State)).WriteString("decoders", "count", "99");
    analyzer.State.CaptureSerial = 3;
    unit.CaptureChanged();
    EXPECT_FALSE(unit.View.Running);
    EXPECT_THAT(unit.View.Status, HasSubstr("(count=99) není číslo od 0 do 16: dekodéry nebyly načteny."));
}

TEST_F(DecodeUnitTest, CancelledAndReplacedJobsLeaveNoResultAndFailuresAreShown)
{
    analyzer.Settings.Decoders = {{"uart", {{"rx", "d0"}, {"baudrate", "10000"}}}};
    unit.CaptureChanged();
    unit.CancelClick();
    EXPECT_FALSE(unit.View.Running);
    EXPECT_EQ(unit.View.Status, "Dekódování přerušeno.");
    PumpUntilFinished(); // the cancelled job's end changes nothing
    EXPECT_EQ(unit.View.Status, "Dekódování přerušeno.");
    EXPECT_FALSE(unit.View.Result);

    // A capture starting cancels quietly; a job replaced by another one is not heard of.
    unit.CaptureChanged();
    unit.CaptureStarting();
    EXPECT_EQ(unit.View.Status, "");
    PumpUntilFinished();
    EXPECT_FALSE(unit.View.Running);
    EXPECT_TRUE(results.empty());

    unit.SetupChanged({{"i2c", {{"scl", "d1"}}}});
    PumpUntilFinished();
    EXPECT_FALSE(unit.View.Result);
    EXPECT_THAT(unit.View.Status, HasSubstr("Dekódování selhalo: Dekodéru i2c chybí povinný kanál sda"));
    EXPECT_THAT(unit.View.Detail, HasSubstr("sda"));
}

TEST(ItemCount, CzechPlurals)
{
    EXPECT_EQ(ItemCount(0), "0 položek");
    EXPECT_EQ(ItemCount(1), "1 položka");
    EXPECT_EQ(ItemCount(4), "4 položky");
    EXPECT_EQ(ItemCount(5), "5 položek");
}

TEST(DecodeUnit, WithoutARunnerNothingHappens)
{
    Analyzer analyzer;
    analyzer.Settings.Decoders = {{"uart", {{"rx", "d0"}}}};
    DecodeUnit unit(analyzer, nullptr);
    unit.CaptureChanged();
    EXPECT_FALSE(unit.Available());
    EXPECT_FALSE(unit.View.Running);
}

} // namespace
} // namespace pravex
