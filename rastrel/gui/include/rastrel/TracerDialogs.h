#pragma once

#include <rastrel/TracerPrompts.h>

class QWidget;

/// The tracer's prompts as real dialogs: Qt's file and colour dialogs and message boxes, shown
/// over `parent` (none until the window exists).
class QtTracerPrompts final : public rastrel::TracerPrompts
{
public:
    void SetParent(QWidget* parent) { m_parent = parent; }

    std::string AskOpenFileName() override;
    std::string AskSaveFileName() override;
    std::optional<canvas::Rgb> ChooseColor(canvas::Rgb initial) override;
    void Warning(const std::string& text) override;
    void ErrorMessage(const std::string& text) override;

private:
    QWidget* m_parent = nullptr;
};
