/*
 * A test double for both the prompt and the window-listener interfaces. Each call records its
 * arguments in a public vector or increments a counter. Answers come from fields the test sets
 * beforehand: a queue for port errors, fixed answers for the overwrite and colour questions, and
 * an optional callback for the settings dialog. OnRefresh lets a test run its own code from inside
 * a refresh.
 */
#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/ViewListener.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pravex::test {

/// Records every prompt and window notification, and answers from scripted queues.
class RecordingPrompts : public AnalyzerPrompts, public ViewListener
{
public:
    std::vector<PortErrorDialog> PortErrors;
    std::deque<DialogResult> PortErrorAnswers; // default when empty: Cancel (or Ok when no Cancel shown)
    std::vector<std::string> TimeOuts;         // line1 + "|" + line2
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    std::vector<std::array<std::string, 3>> ColorQuestions;
    bool ColorAnswer = false;
    int SettingsDialogs = 0;
    std::function<bool()> SettingsDialog; // default: closed with "Storno"
    std::vector<std::pair<bool, int>> Progress;
    int Refreshes = 0;
    int Repaints = 0;

    // Each dialog consumes one queued answer, front first. The fallback applies only once the
    // queue is empty.
    DialogResult PortError(const PortErrorDialog& dialog) override
    {
        PortErrors.push_back(dialog);
        if (!PortErrorAnswers.empty()) {
            const DialogResult r = PortErrorAnswers.front();
            PortErrorAnswers.pop_front();
            return r;
        }
        return dialog.ShowCancel ? DialogResult::Cancel : DialogResult::Ok;
    }
    void TimeOutNotice(const std::string& line1, const std::string& line2) override
    {
        // The two lines are joined into one string per notice, so a test can compare a notice with
        // a single literal.
        TimeOuts.push_back(line1 + "|" + line2);
    }
    void Message(const std::string& text) override { Messages.push_back(text); }
    void ErrorMessage(const std::string& text) override { Errors.push_back(text); }
    std::vector<std::array<std::string, 3>> OverwriteQuestions;
    DialogResult OverwriteAnswer = DialogResult::Cancel;
    // Every overwrite question gets the same answer until the test changes OverwriteAnswer.
    DialogResult AskOverwrite(const std::array<std::string, 3>& lines) override
    {
        OverwriteQuestions.push_back(lines);
        return OverwriteAnswer;
    }
    bool AskLoadColors(const std::array<std::string, 3>& lines) override
    {
        ColorQuestions.push_back(lines);
        return ColorAnswer;
    }
    bool ShowSettingsDialog() override
    {
        ++SettingsDialogs;
        // With no callback set, the dialog counts as dismissed and returns false.
        return SettingsDialog ? SettingsDialog() : false;
    }
    void ProgressChanged(bool visible, int position) override { Progress.emplace_back(visible, position); }
    std::function<void()> OnRefresh;
    void Refresh() override
    {
        // The counter is increased before OnRefresh runs, so the callback already sees the current
        // refresh counted.
        ++Refreshes;
        if (OnRefresh)
            OnRefresh();
    }
    void Repaint() override { ++Repaints; }
};

} // namespace pravex::test
