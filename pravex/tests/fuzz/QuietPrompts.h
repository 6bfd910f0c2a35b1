#pragma once

#include <pravex/AnalyzerPrompts.h>

#include <array>
#include <string>

/// Answers every question of the core without a word: the fuzz targets have nobody to ask.
class QuietPrompts : public pravex::AnalyzerPrompts
{
public:
    pravex::DialogResult PortError(const pravex::PortErrorDialog&) override { return pravex::DialogResult::Cancel; }
    void TimeOutNotice(const std::string&, const std::string&) override {}
    void Message(const std::string&) override {}
    void ErrorMessage(const std::string&) override {}
    pravex::DialogResult AskOverwrite(const std::array<std::string, 3>&) override
    {
        return pravex::DialogResult::Cancel;
    }
    bool AskLoadColors(const std::array<std::string, 3>&) override { return true; }
    bool ShowSettingsDialog() override { return false; }
};
