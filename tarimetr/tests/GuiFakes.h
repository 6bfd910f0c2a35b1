#pragma once

// Stand-ins for the window's file dialogs, shared by the window's tests.
#include <tarimetr/QtPrompts.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tarimetr {

/// Real message boxes, with the file dialogs answered from a list (nothing left: cancelled).
class ScriptedFilePrompts : public TarimetrPrompts
{
public:
    QtPrompts boxes;
    std::deque<std::optional<std::string>> files;
    std::vector<FileChoice> asked;

    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override
    {
        boxes.ShowMessage(text, title, icon);
    }
    bool AskYesNo(const std::string& text, const std::string& title) override { return boxes.AskYesNo(text, title); }
    std::optional<std::string> ChooseFile(const FileChoice& request) override
    {
        asked.push_back(request);
        std::optional<std::string> answer;
        if (!files.empty()) {
            answer.swap(files.front());
            files.pop_front();
        }
        return answer;
    }
};

} // namespace tarimetr
