#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarimetr {

enum class MessageIcon { Error, Warning, Information, Question };

/// What a file dialog is asked for.
struct FileChoice
{
    std::string title;
    std::vector<std::string> filters; ///< "Name (*.ext)"
    std::string initial;              ///< the current path
    bool mustExist = true;            ///< an open dialog that takes only existing files
    bool save = false;                ///< a save dialog, which asks before overwriting
};

/// The user dialogue of the core: the window shows real message boxes and file dialogs, tests record
/// what was asked and answer from a script.
class TarimetrPrompts
{
public:
    virtual ~TarimetrPrompts() = default;
    /// A message box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    /// A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
    /// A file dialog; the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(const FileChoice& request) = 0;
};

} // namespace tarimetr
