/*
 * Test double for the tracer's prompts: the file prompts return the fixed openAnswer and
 * saveAnswer, and the colour prompt consumes queued answers in order while logging each initial
 * colour. Warnings and errors are stored for later checks.
 */
#pragma once

#include <rastrel/TracerPrompts.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Answers the prompts from prepared answers and records what was shown.
class RecordingPrompts : public rastrel::TracerPrompts
{
public:
    std::string AskOpenFileName() override { return openAnswer; }
    std::string AskSaveFileName() override { return saveAnswer; }
    std::optional<canvas::Rgb> ChooseColor(canvas::Rgb initial) override
    {
        // Recorded before the empty check, so a cancelled prompt still logs its initial colour.
        colorInitials.push_back(initial);
        if (colorAnswers.empty()) {
            return std::nullopt;
        }
        const std::optional<canvas::Rgb> answer = colorAnswers.front();
        colorAnswers.pop_front();
        return answer;
    }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void ErrorMessage(const std::string& text) override { errors.push_back(text); }

    std::string openAnswer;
    std::string saveAnswer;
    std::deque<std::optional<canvas::Rgb>> colorAnswers; // nothing left: cancelled
    std::vector<canvas::Rgb> colorInitials;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};
