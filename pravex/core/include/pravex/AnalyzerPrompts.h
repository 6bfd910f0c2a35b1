#pragma once

#include <array>
#include <string>

namespace pravex {

enum class DialogResult { Ok, Retry, Cancel, Yes, No };

/// The port error dialog ("Chyba!"): three lines (the first bold) and the buttons the caller shows.
struct PortErrorDialog
{
    std::array<std::string, 3> Lines;
    bool ShowRetry = false;  // "Opakovat"
    bool ShowCancel = false; // "Storno"
    bool ShowOk = false;     // "O.K."
};

/// Everything the core needs from the user. The texts are decided by the core; the window layer
/// shows them in its dialogs, tests record them.
class AnalyzerPrompts
{
public:
    virtual ~AnalyzerPrompts() = default;

    /// Modal "Chyba!" dialog; Retry only when "Opakovat" was pressed.
    virtual DialogResult PortError(const PortErrorDialog& dialog) = 0;
    /// Modal time-out notice ("Info") with its two centred lines.
    virtual void TimeOutNotice(const std::string& line1, const std::string& line2) = 0;
    /// Plain message box with an OK button.
    virtual void Message(const std::string& text) = 0;
    /// Message box with the error icon and an OK button.
    virtual void ErrorMessage(const std::string& text) = 0;
    /// The overwrite question ("Info"): the file name, "Soubor již existuje!" and "Přepsat soubor?" (bold);
    /// Yes, No or Cancel.
    virtual DialogResult AskOverwrite(const std::array<std::string, 3>& lines) = 0;
    /// The "Pozor!" question; true for "Ano".
    virtual bool AskLoadColors(const std::array<std::string, 3>& lines) = 0;
    /// The settings dialog, shown modally after a failed allocation. True when closed with "O.K."; the
    /// dialog stores the chosen settings (BufferSize among them) and leaves the allocation to the caller.
    virtual bool ShowSettingsDialog() = 0;
};

} // namespace pravex
