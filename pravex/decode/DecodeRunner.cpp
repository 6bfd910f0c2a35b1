/*
 * Runs decoding on one worker thread that owns the DecoderLibrary. Every use of the library is a
 * Task queued by Post and run in order by Loop, and Call posts a task and blocks until it has run.
 * Start numbers each job and makes it the wanted one. Cancel or a newer Start changes m_wanted,
 * which Run checks before decoding and through the progress callback between blocks, so a
 * superseded job stops at its next check. Progress and outcomes reach the handlers given to
 * SetHandlers, called on the worker thread under m_handlerMutex.
 */
#include <pravex/DecodeRunner.h>
#include <pravex/Measure.h>

#include <future>
#include <set>

namespace pravex {

// The job owns a byte-per-sample copy made here on the calling thread, so the worker never reads
// the analyzer.
DecodeJob CaptureJob(const Analyzer& analyzer, std::vector<DecoderRequest> stack)
{
    const CaptureSamples samples = CaptureSamples::Of(analyzer);
    auto copy = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(samples.Size()));
    for (std::int64_t k = 0; k < samples.Size(); ++k)
        (*copy)[static_cast<std::size_t>(k)] = samples[k];
    return DecodeJob{std::move(stack), std::move(copy), analyzer.State.SampleRate, analyzer.State.Graph};
}

// Loop starts at once. The load posted below is queued before any job, since Start cannot run
// before the constructor ends.
DecodeRunner::DecodeRunner() : m_thread([this] { Loop(); })
{
    // Loading every decoder takes a while: done before any job, so that the list is there when asked for.
    Post([this](DecoderLibrary& library) { LoadDecoders(library); });
}

DecodeRunner::~DecodeRunner()
{
    // Clearing m_wanted first makes a running job's progress callback return false, so its decode
    // stops and join need not wait for it. Loop returns on m_quit without running tasks still
    // queued.
    m_wanted = 0;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DecodeRunner::SetHandlers(ProgressHandler progress, FinishedHandler finished)
{
    std::lock_guard lock(m_handlerMutex);
    m_progress = std::move(progress);
    m_finished = std::move(finished);
}

void DecodeRunner::Post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

// task and done are captured by reference, which holds because this waits until the task has run.
// Called from the worker thread itself, it would wait forever.
void DecodeRunner::Call(const Task& task)
{
    std::promise<void> done;
    auto finished = done.get_future();
    Post([&task, &done](DecoderLibrary& library) {
        task(library);
        done.set_value();
    });
    finished.wait();
}

std::uint64_t DecodeRunner::Start(DecodeJob job)
{
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1 and only rise, so 0 in m_wanted means no job is wanted.
        id = ++m_lastJob;
        m_wanted = id;
    }
    Post([this, id, job = std::move(job)](DecoderLibrary& library) { Run(library, id, job); });
    return id;
}

void DecodeRunner::Cancel()
{
    // A queued or running job sees the mismatch and reports itself cancelled.
    m_wanted = 0;
}

void DecodeRunner::LoadDecoders(DecoderLibrary& library)
{
    std::string error;
    auto list = library.List(&error);
    std::lock_guard lock(m_mutex);
    // Only the first list is kept; a second load, posted by Decoders before the first ran, is
    // dropped.
    if (!m_decoders) {
        m_decoders = std::move(list);
        m_decodersError = std::move(error);
    }
}

std::vector<DecoderInfo> DecodeRunner::Decoders(std::string* error)
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_decoders) {
            // Unlocked for the call, because LoadDecoders on the worker takes m_mutex too.
            lock.unlock();
            Call([this](DecoderLibrary& library) { LoadDecoders(library); });
            lock.lock();
        }
        if (error)
            *error = m_decodersError;
        return *m_decoders;
    }
}

std::optional<std::string> DecodeRunner::Check(const std::vector<DecoderRequest>& stack, const TGraph& graph)
{
    std::optional<std::string> problem;
    Call([&](DecoderLibrary& library) {
        DecodeRequest request{stack, [&graph](const std::string& name, std::string*) { return LineBit(graph, name); }};
        const std::uint8_t none = 0;
        std::string error;
        // One zero sample at 1 Hz makes the library check the stack's channels and options without
        // decoding real data.
        if (!library.Run(request, CaptureSamples(&none, 0, 1), 1.0, &error))
            problem = error;
    });
    return problem;
}

void DecodeRunner::Loop()
{
    // Made and destroyed on the worker thread, which alone uses it.
    DecoderLibrary library;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
            if (m_quit)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Run outside the lock, so Post can queue more while a task is busy.
        task(library);
    }
}

void DecodeRunner::Run(DecoderLibrary& library, std::uint64_t id, const DecodeJob& job)
{
    DecodeOutcome outcome;
    outcome.Job = id;
    const auto finish = [this, &outcome] {
        std::lock_guard lock(m_handlerMutex);
        if (m_finished)
            m_finished(outcome);
    };
    if (m_wanted != id) {
        outcome.Cancelled = true;
        finish();
        return;
    }
    // The request's line lookup refers to this local graph, which outlives the decode.
    const TGraph graph = job.Graph;
    DecodeRequest request{job.Stack, [&graph](const std::string& name, std::string*) { return LineBit(graph, name); }};
    const std::vector<std::uint8_t> none;
    const auto& bytes = job.Samples ? *job.Samples : none;
    const CaptureSamples samples(bytes.data(), static_cast<std::int64_t>(bytes.size()), 1);
    const auto progress = [this, id](double share) {
        if (m_wanted != id)
            return false;
        std::lock_guard lock(m_handlerMutex);
        if (m_progress)
            m_progress(id, share);
        return true;
    };
    std::string error;
    // Kept compactly as they come, never as a list of whole annotations.
    auto result = std::make_shared<DecodeResult>();
    const bool decoded = library.Stream(
        request, samples, job.SampleRate, [&result](const Annotation& a) { result->Annotations.push_back(a); }, &error,
        progress);
    if (!decoded) {
        // A decode that failed after its job stopped being wanted is reported as cancelled, not
        // with the library's error.
        outcome.Cancelled = m_wanted != id;
        if (!outcome.Cancelled)
            outcome.Error = error;
        finish();
        return;
    }
    std::vector<DecoderInfo> stack;
    // Decoders the library cannot find give no rows.
    for (const DecoderRequest& spec : job.Stack)
        if (auto info = library.Find(spec.Decoder))
            stack.push_back(std::move(*info));
    // Rows that nothing was decoded into (a line left unmapped, warnings that never came) are not shown.
    std::set<std::pair<std::uint32_t, std::string>> used;
    for (const AnnotationList::Kind& kind : result->Annotations.Kinds())
        used.emplace(kind.Instance, kind.Row);
    result->Rows = StackRows(stack);
    std::erase_if(result->Rows, [&used](const AnnotationRowInfo& r) { return !used.contains({r.Instance, r.Row}); });
    // Finish comes after every push_back, as the result is shared once published.
    result->Annotations.Finish();
    result->SampleRate = job.SampleRate;
    result->Samples = bytes.size();
    outcome.Result = std::move(result);
    finish();
}

} // namespace pravex
