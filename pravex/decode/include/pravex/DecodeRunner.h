#pragma once

#include <pravex/DecodeResult.h>
#include <pravex/DecoderLibrary.h>
#include <pravex/unit4all.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pravex {

/// One decoding run, holding its own copy of the samples so that the capture may change meanwhile.
struct DecodeJob
{
    std::vector<DecoderRequest> Stack;
    /// The capture in logical order; bit n is line dn.
    std::shared_ptr<const std::vector<std::uint8_t>> Samples;
    double SampleRate = 0.0;
    /// The lines' names, for channels mapped by name.
    TGraph Graph;
};

/// How a run ended.
struct DecodeOutcome
{
    std::uint64_t Job = 0;
    /// The decoded capture; null when the run failed or was cancelled.
    std::shared_ptr<const DecodeResult> Result;
    /// Why it failed (a Czech message); empty on success and on cancelling.
    std::string Error;
    bool Cancelled = false;
};

/// The job of the analyzer's samples held, in logical order.
DecodeJob CaptureJob(const Analyzer& analyzer, std::vector<DecoderRequest> stack);

/// Decodes on a thread of its own, which owns the process's one DecoderLibrary (the library keeps
/// process-wide state and an interpreter, so every call into it is made there). One job runs at a
/// time; starting another cancels it. The handlers are called on the runner's thread.
class DecodeRunner
{
public:
    /// The share done (0..1) of a running job.
    using ProgressHandler = std::function<void(std::uint64_t job, double share)>;
    /// A job ended (also when cancelled or failed). Called once for every started job.
    using FinishedHandler = std::function<void(const DecodeOutcome& outcome)>;

    DecodeRunner();
    /// Cancels what runs and waits for the thread; a running job stops at its next block.
    ~DecodeRunner();
    DecodeRunner(const DecodeRunner&) = delete;
    DecodeRunner& operator=(const DecodeRunner&) = delete;

    /// Replaces the handlers; once it returns, the old ones are not running and will not be called.
    void SetHandlers(ProgressHandler progress, FinishedHandler finished);

    /// Queues the job, cancelling the one running or waiting; its id.
    std::uint64_t Start(DecodeJob job);
    /// Cancels the running or waiting job (its FinishedHandler says Cancelled).
    void Cancel();

    /// The installed decoders, loaded once when the runner starts (this waits until they are); empty with
    /// a message in *error when the library or its decoders are missing.
    std::vector<DecoderInfo> Decoders(std::string* error);
    /// Sets the stack up in the library without samples: nullopt when it would run, else why not.
    /// Waits for the runner's thread: cancel a running job first.
    std::optional<std::string> Check(const std::vector<DecoderRequest>& stack, const TGraph& graph);

private:
    using Task = std::function<void(DecoderLibrary&)>;
    void Post(Task task);
    /// Runs `task` on the runner's thread and waits for it.
    void Call(const Task& task);
    void Loop();
    void LoadDecoders(DecoderLibrary& library);
    void Run(DecoderLibrary& library, std::uint64_t id, const DecodeJob& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_quit = false;
    std::uint64_t m_lastJob = 0;
    /// The job that may still run; 0 when none may.
    std::atomic<std::uint64_t> m_wanted{0};
    std::mutex m_handlerMutex;
    ProgressHandler m_progress;
    FinishedHandler m_finished;
    std::optional<std::vector<DecoderInfo>> m_decoders; // guarded by m_mutex
    std::string m_decodersError;
    std::thread m_thread;
};

} // namespace pravex
