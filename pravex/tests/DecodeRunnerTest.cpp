/*
 * Checks DecodeRunner, which runs a decoder stack on its own thread and reports progress shares
 * and one DecodeOutcome per job through the handlers given to SetHandlers. Reports gathers these
 * under a mutex and lets the test block until enough have come. One runner serves the whole suite.
 * The cases are a UART decode, superseded and failing jobs, stack checks with Check, cancelling a
 * running job and the list of installed decoders.
 */
#include <pravex/DecodeRunner.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pravex {
namespace {

using ::testing::HasSubstr;

/// `bytes` sent 8N1 on line d0 at `samplesPerBit`, after and between some idle bits.
std::vector<std::uint8_t> UartLine(const std::vector<std::uint8_t>& bytes, int samplesPerBit)
{
    // 0xFF holds every line high, and 0xFE pulls only d0 low. Bits go out least significant first.
    // For 0x48 at 100 samples a bit this gives a 100-sample start bit, then 0,0,0,1,0,0,1,0, then
    // 200 high samples.
    std::vector<std::uint8_t> samples;
    const auto hold = [&](bool high, int bits) {
        samples.insert(samples.end(), static_cast<std::size_t>(bits * samplesPerBit), high ? 0xFF : 0xFE);
    };
    hold(true, 3);
    for (const std::uint8_t byte : bytes) {
        hold(false, 1);
        for (int bit = 0; bit < 8; ++bit)
            hold((byte >> bit) & 1, 1);
        hold(true, 2);
    }
    return samples;
}

// Baud rate 10000 at the 1e6 sample rate below gives 100 samples a bit, matching UartLine(...,
// 100).
DecodeJob UartJob(std::vector<std::uint8_t> samples, const char* stack = "uart:rx=d0:baudrate=10000")
{
    DecodeJob job;
    job.Stack.push_back(*ParseDecoderRequest(stack, nullptr));
    job.Samples = std::make_shared<const std::vector<std::uint8_t>>(std::move(samples));
    job.SampleRate = 1e6; // 100 samples a bit at 10 000 Bd
    return job;
}

/// Collects what the runner reports from its thread.
class Reports
{
public:
    explicit Reports(DecodeRunner& runner) : m_runner(runner)
    {
        // The handlers run on the runner's thread, so each one takes the lock before touching the
        // vectors and wakes any waiter.
        runner.SetHandlers(
            [this](std::uint64_t, double share) {
                std::lock_guard lock(m_mutex);
                Shares.push_back(share);
                m_changed.notify_all();
            },
            [this](const DecodeOutcome& outcome) {
                std::lock_guard lock(m_mutex);
                Outcomes.push_back(outcome);
                FinishedOn = std::this_thread::get_id();
                m_changed.notify_all();
            });
    }
    // Clearing the handlers stops the runner from calling into this object once it is gone.
    ~Reports() { m_runner.SetHandlers({}, {}); }

    /// Waits until `count` jobs have ended.
    void WaitForOutcomes(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate also covers outcomes that arrived before the wait began, and spurious
        // wakeups.
        m_changed.wait(lock, [&] { return Outcomes.size() >= count; });
    }
    void WaitForProgress()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !Shares.empty(); });
    }

    std::vector<double> Shares;
    std::vector<DecodeOutcome> Outcomes;
    std::thread::id FinishedOn;

private:
    DecodeRunner& m_runner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class DecodeRunnerTest : public ::testing::Test
{
protected:
    // One runner (one interpreter) for the suite, as in the program.
    static void SetUpTestSuite() { s_runner = std::make_unique<DecodeRunner>(); }
    static void TearDownTestSuite() { s_runner.reset(); }
    // Static, so every test in the suite sends its jobs to the same runner.
    static std::unique_ptr<DecodeRunner> s_runner;
};

std::unique_ptr<DecodeRunner> DecodeRunnerTest::s_runner;

TEST_F(DecodeRunnerTest, DecodesOnItsOwnThreadAndDeliversRowsAndAnnotations)
{
    Reports reports(*s_runner);
    const std::uint64_t id = s_runner->Start(UartJob(UartLine({0x48, 0x69}, 100)));
    reports.WaitForOutcomes(1);
    const DecodeOutcome& outcome = reports.Outcomes.front();
    EXPECT_EQ(outcome.Job, id);
    // FinishedOn is recorded inside the outcome handler, so it differs from the test thread only
    // if the runner reported from its own thread.
    EXPECT_NE(reports.FinishedOn, std::this_thread::get_id());
    ASSERT_TRUE(outcome.Result) << outcome.Error;
    EXPECT_FALSE(outcome.Cancelled);
    // A finished job reports a share of 1.0 last.
    EXPECT_EQ(reports.Shares.back(), 1.0);
    const DecodeResult& result = *outcome.Result;
    EXPECT_EQ(result.Samples, UartLine({0x48, 0x69}, 100).size());
    EXPECT_EQ(result.SampleRate, 1e6);
    EXPECT_THAT(result.Rows, ::testing::Contains(AnnotationRowInfo{"uart", "rx-data", "uart: RX"}));
    // Only rows with items: nothing came on the transmit line, which is not mapped.
    for (const AnnotationRowInfo& row : result.Rows)
        EXPECT_EQ(row.Row.rfind("tx", 0), std::string::npos) << row.Row;
    std::vector<std::string> data;
    // Only two-character texts on rx-data are kept, which for these bytes are their hex values.
    for (const AnnotationRef a : result.Annotations)
        if (a.Row == "rx-data" && a.Texts.front().size() == 2)
            data.emplace_back(a.Texts.front());
    EXPECT_THAT(data, ::testing::ElementsAre("48", "69"));
}

TEST_F(DecodeRunnerTest, FailuresComeBackAsMessages)
{
    Reports reports(*s_runner);
    // The first stack maps no rx line, and the second names an unknown decoder. Starting the
    // second can supersede the first.
    s_runner->Start(UartJob(UartLine({0x55}, 100), "uart:baudrate=10000"));
    s_runner->Start(UartJob(UartLine({0x55}, 100), "nosuch:rx=d0"));
    reports.WaitForOutcomes(2);
    // The first was superseded before it ran... or failed on its own: never both.
    const DecodeOutcome& first = reports.Outcomes[0];
    // Exactly one holds: cancelled, or ended with an error message.
    EXPECT_TRUE(first.Cancelled != !first.Error.empty());
    EXPECT_FALSE(first.Result);
    EXPECT_THAT(reports.Outcomes[1].Error, HasSubstr("není nainstalován"));

    // The dialog's check needs no samples.
    EXPECT_THAT(s_runner->Check({*ParseDecoderRequest("i2c:scl=d1", nullptr)}, TGraph{}).value_or(""),
                HasSubstr("chybí povinný kanál sda"));
    // Check gives nullopt for a valid stack and a message otherwise; the stack alone is checked.
    EXPECT_EQ(s_runner->Check({*ParseDecoderRequest("uart:rx=d0", nullptr)}, TGraph{}), std::nullopt);
    // A decoder that raises an error says which and why.
    const auto raised = s_runner->Check({*ParseDecoderRequest("uart:rx=d0:baudrate=0", nullptr)}, TGraph{});
    EXPECT_THAT(raised.value_or(""), HasSubstr("Dekódování nelze spustit"));
    EXPECT_THAT(raised.value_or(""), HasSubstr("ZeroDivisionError"));
    TGraph named;
    named.Lines[4].Name = "RxD";
    EXPECT_EQ(s_runner->Check({*ParseDecoderRequest("uart:rx=RxD", nullptr)}, named), std::nullopt);
}

TEST_F(DecodeRunnerTest, CancelStopsARunningJobBeforeItsEnd)
{
    // A busy line of several blocks: time enough to be cancelled while it runs.
    std::vector<std::uint8_t> bytes(40000);
    // Each byte takes 11 bits of 10 samples, so the job runs long enough to be cancelled while it
    // works.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37);
    Reports reports(*s_runner);
    s_runner->Start(UartJob(UartLine(bytes, 10), "uart:rx=d0:baudrate=100000"));
    // Waiting for the first progress report makes sure the job is running when Cancel is called.
    reports.WaitForProgress();
    s_runner->Cancel();
    reports.WaitForOutcomes(1);
    EXPECT_TRUE(reports.Outcomes.front().Cancelled);
    EXPECT_FALSE(reports.Outcomes.front().Result);
    // The last share reported stays below 1.0 because the job never reached its end.
    EXPECT_LT(reports.Shares.back(), 1.0);

    // The runner takes the next job as usual.
    s_runner->Start(UartJob(UartLine({0x41}, 100)));
    reports.WaitForOutcomes(2);
    EXPECT_TRUE(reports.Outcomes[1].Result);
}

TEST_F(DecodeRunnerTest, ListsTheInstalledDecodersWithTheirRows)
{
    std::string error;
    // Decoders writes any failure into the string it is given, so an empty string means the list
    // was read.
    const auto decoders = s_runner->Decoders(&error);
    EXPECT_EQ(error, "");
    const auto uart = std::find_if(decoders.begin(), decoders.end(), [](const auto& d) { return d.Id == "uart"; });
    ASSERT_NE(uart, decoders.end());
    EXPECT_FALSE(uart->AnnotationRows.empty());
}

} // namespace
} // namespace pravex
