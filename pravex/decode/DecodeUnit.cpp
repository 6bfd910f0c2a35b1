/*
 * Connects captures and decoder settings to the runner and keeps the DecodeView the interface
 * shows. CaptureChanged starts a job for the current capture serial and stack, unless the shown
 * result already belongs to both. Progress and Finished act only on reports for m_job while a job
 * runs, so StopJob, by clearing m_job, silences a stopped job. SetResult publishes results through
 * onResult.
 */
#include <pravex/DecodeUnit.h>
#include <pravex/IniFileUnit.h>

#include <algorithm>
#include <cmath>

namespace pravex {

std::string ItemCount(std::size_t count)
{
    // 1 gives "položka", 2 to 4 give "položky", and all other counts, 0 and 12 included, give
    // "položek".
    const char* noun = count == 1 ? "položka" : (count >= 2 && count <= 4) ? "položky" : "položek";
    return std::to_string(count) + " " + noun;
}

DecodeUnit::DecodeUnit(Analyzer& analyzer, DecodeRunner* runner) : m_analyzer(analyzer), m_runner(runner) {}

void DecodeUnit::CaptureChanged()
{
    if (!m_runner)
        return;
    // A capture dropped on Stop leaves the one that was decoded.
    if (View.Result && m_resultSerial == m_analyzer.State.CaptureSerial &&
        m_resultStack == m_analyzer.Settings.Decoders)
        return;
    // The old result is dropped before any new job, so a result never shows beside a different
    // stack.
    SetResult(nullptr);
    View.Detail.clear();
    if (m_analyzer.Settings.Decoders.empty()) {
        m_runner->Cancel();
        // Resetting the whole view also clears Running and Progress, so later reports for the
        // cancelled job are ignored.
        View = DecodeView{};
        // A stack in the settings that could not be read is said, not silently left out.
        if (auto problem = DecoderSetupProblem(m_analyzer.State)) {
            View.Status = *problem;
            View.Detail = std::move(*problem);
        }
        return;
    }
    m_job = m_runner->Start(CaptureJob(m_analyzer, m_analyzer.Settings.Decoders));
    // Remembered so that Finished can tie the result to the capture and stack it was decoded from.
    m_jobSerial = m_analyzer.State.CaptureSerial;
    m_jobStack = m_analyzer.Settings.Decoders;
    View.Running = true;
    View.Progress = 0;
    View.Status = "Dekóduji... 0 %";
}

void DecodeUnit::CaptureStarting()
{
    // What was decoded stays shown, with its status, until the new capture is decoded.
    if (!m_runner || !View.Running)
        return;
    StopJob();
    View.Status.clear();
    View.Detail.clear();
}

void DecodeUnit::CancelClick()
{
    if (!m_runner || !View.Running)
        return;
    StopJob();
    View.Status = "Dekódování přerušeno.";
}

void DecodeUnit::StopJob()
{
    m_runner->Cancel();
    m_job = 0;
    View.Running = false;
}

void DecodeUnit::SetupChanged(std::vector<DecoderRequest> stack)
{
    m_analyzer.Settings.Decoders = std::move(stack);
    SaveDecoderSetup(m_analyzer.State, m_analyzer.Settings.Decoders);
    CaptureChanged();
}

void DecodeUnit::Progress(std::uint64_t job, double share)
{
    if (job != m_job || !View.Running)
        return;
    // Whole percents rounded down and kept within 0 to 100: a share of 0.4567 shows "Dekóduji...
    // 45 %".
    View.Progress = static_cast<int>(std::clamp(std::floor(share * 100.0), 0.0, 100.0));
    View.Status = "Dekóduji... " + std::to_string(View.Progress) + " %";
}

void DecodeUnit::Finished(const DecodeOutcome& outcome)
{
    // A job cancelled or replaced since has nothing to say.
    if (outcome.Job != m_job || !View.Running)
        return;
    m_job = 0;
    View.Running = false;
    if (outcome.Result) {
        View.Status = "Dekódováno: " + ItemCount(outcome.Result->Annotations.size()) + ".";
        m_resultSerial = m_jobSerial;
        m_resultStack = m_jobStack;
        SetResult(outcome.Result);
    } else if (outcome.Cancelled) {
        View.Status = "Dekódování přerušeno.";
    } else {
        View.Detail = outcome.Error;
        // Only the error's first line goes into the status; Detail keeps the whole text.
        View.Status = "Dekódování selhalo: " + outcome.Error.substr(0, outcome.Error.find('\n'));
    }
}

void DecodeUnit::SetResult(std::shared_ptr<const DecodeResult> result)
{
    // Clearing an empty result sends no notice.
    if (!result && !View.Result)
        return;
    View.Result = std::move(result);
    if (onResult)
        onResult(View.Result);
}

} // namespace pravex
