#pragma once

#include <string>

namespace tarimetr {

enum class MessageIcon { Error, Warning, Information, Question };

/// The user dialogue of the core: the window shows real message boxes, tests record what was asked.
class TarimetrPrompts
{
public:
    virtual ~TarimetrPrompts() = default;
    /// A message box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    /// A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};

} // namespace tarimetr
