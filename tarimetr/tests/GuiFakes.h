#pragma once

// Stand-ins for the window's file dialogs and tray, shared by the window's tests.
#include <tarimetr/QtPrompts.h>
#include <tarimetr/TrayIcon.h>

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tarimetr {

/// Answers the file dialogs from a list (nothing left: cancelled) and records what was asked.
class ScriptedFiles : public FileChooser
{
public:
    std::deque<std::optional<QString>> answers;
    std::vector<FileRequest> asked;

    std::optional<QString> ChooseFile(QWidget*, const FileRequest& request) override
    {
        asked.push_back(request);
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

/// A tray that shows nothing.
class NullTrayHost : public TrayIconHost
{
public:
    void AddIcon(const std::string&) override {}
    void ModifyIcon(const std::string&) override {}
    void DeleteIcon() override {}
};

} // namespace tarimetr
