#pragma once

#include <pravex/DecodeRunner.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pravex {

/// What the main window shows of decoding; it mirrors this after each call.
struct DecodeView
{
    bool Running = false;
    /// Percent done while Running.
    int Progress = 0;
    /// The status-bar text: progress, the outcome, or empty.
    std::string Status;
    /// A failure's whole message (it may run over several lines); empty otherwise.
    std::string Detail;
    /// The last capture's decoded items; null while there are none.
    std::shared_ptr<const DecodeResult> Result;
};

/// The main window's decoding: which capture is decoded when, with the stack in the settings, and what
/// the window shows of it. The runner reports on its own thread: the window hands those reports to
/// Progress and Finished on its own.
class DecodeUnit
{
public:
    /// `runner` may be null: nothing is decoded then.
    DecodeUnit(Analyzer& analyzer, DecodeRunner* runner);

    bool Available() const { return m_runner != nullptr; }

    /// The capture held changed (a capture ended, a file was opened): it is decoded with the stack in force.
    void CaptureChanged();
    /// A capture starts (or a file is about to be read): the running job is cancelled.
    void CaptureStarting();
    /// Esc or "Přerušit dekódování".
    void CancelClick();
    /// The stack that the decoders dialog's check passed: kept, written to pravex.ini and applied.
    void SetupChanged(std::vector<DecoderRequest> stack);

    void Progress(std::uint64_t job, double share);
    void Finished(const DecodeOutcome& outcome);

    DecodeView View;
    /// Called with every new result, and with null when the result is dropped.
    std::function<void(const std::shared_ptr<const DecodeResult>&)> onResult;

private:
    void SetResult(std::shared_ptr<const DecodeResult> result);
    /// Cancels the running job; its late reports are then ignored.
    void StopJob();

    Analyzer& m_analyzer;
    DecodeRunner* m_runner;
    std::uint64_t m_job = 0;
    /// What the running job and the result decode: the capture (by its serial) and the stack.
    std::uint64_t m_jobSerial = 0;
    std::vector<DecoderRequest> m_jobStack;
    std::uint64_t m_resultSerial = 0;
    std::vector<DecoderRequest> m_resultStack;
};

/// "1 položka", "3 položky", "12 položek".
std::string ItemCount(std::size_t count);

} // namespace pravex
