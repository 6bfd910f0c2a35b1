#pragma once

#include <tarimetr/TarimetrPrompts.h>

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

namespace tarimetr {

/// The core's message boxes, questions and file dialogs as Qt's; owned by `parent` when one is set.
class QtPrompts final : public TarimetrPrompts
{
public:
    void SetParent(QWidget* parent) { m_parent = parent; }

    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
    std::optional<std::string> ChooseFile(const FileChoice& request) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tarimetr
