#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/PortUnit.h>

namespace pravex {

/// Prompts for a run without a window: messages go to stderr, questions take the safe answer
/// (no retry, no settings dialog), and a capture file's colours are taken.
class CliPrompts : public AnalyzerPrompts
{
public:
    DialogResult PortError(const PortErrorDialog& dialog) override;
    void TimeOutNotice(const std::string& line1, const std::string& line2) override;
    void Message(const std::string& text) override;
    void ErrorMessage(const std::string& text) override;
    DialogResult AskOverwrite(const std::array<std::string, 3>& lines) override;
    bool AskLoadColors(const std::array<std::string, 3>& lines) override;
    bool ShowSettingsDialog() override;

    /// The port unit whose last claim error is added to a port message (e.g. an unreadable script file).
    const PortUnit* Port = nullptr;
};

} // namespace pravex
