/*
 * Answers the analyzer's prompts for a run without a window. Every message goes to stderr as one
 * line behind "pravex-cli: ". Every question gets a fixed answer, so the answer never depends on
 * anyone at the terminal.
 */
#include "CliPrompts.h"

#include <iostream>

namespace pravex {

DialogResult CliPrompts::PortError(const PortErrorDialog& dialog)
{
    std::cerr << "pravex-cli: " << dialog.Lines[0] << ' ' << dialog.Lines[1] << ' ' << dialog.Lines[2];
    // The port's last error is added only when the dialog offers a retry and the port has recorded
    // one. An unset Port (nullptr) leaves the message without it.
    if (Port && dialog.ShowRetry && !Port->LastError().empty())
        std::cerr << " (" << Port->LastError() << ')';
    std::cerr << '\n';
    // A dialog that offers Cancel is cancelled; any other dialog is acknowledged with Ok.
    return dialog.ShowCancel ? DialogResult::Cancel : DialogResult::Ok;
}

void CliPrompts::TimeOutNotice(const std::string& line1, const std::string& line2)
{
    std::cerr << "pravex-cli: " << line1 << ' ' << line2 << '\n';
}

void CliPrompts::Message(const std::string& text)
{
    std::cerr << "pravex-cli: " << text << '\n';
}

void CliPrompts::ErrorMessage(const std::string& text)
{
    std::cerr << "pravex-cli: " << text << '\n';
}

DialogResult CliPrompts::AskOverwrite(const std::array<std::string, 3>&)
{
    return DialogResult::Cancel;
}

bool CliPrompts::AskLoadColors(const std::array<std::string, 3>&)
{
    return true;
}

bool CliPrompts::ShowSettingsDialog()
{
    return false;
}

} // namespace pravex
