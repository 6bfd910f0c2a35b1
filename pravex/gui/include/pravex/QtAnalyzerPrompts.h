#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/PravexForms.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pravex {

/// The core's questions and notices as the window's dialogs, each made once and kept. The settings
/// dialog goes to the handler the window sets.
class QtAnalyzerPrompts final : public AnalyzerPrompts
{
public:
    QtAnalyzerPrompts();
    ~QtAnalyzerPrompts() override;

    DialogResult PortError(const PortErrorDialog& dialog) override;
    void TimeOutNotice(const std::string& line1, const std::string& line2) override;
    void Message(const std::string& text) override;
    void ErrorMessage(const std::string& text) override;
    DialogResult AskOverwrite(const std::array<std::string, 3>& lines) override;
    bool AskLoadColors(const std::array<std::string, 3>& lines) override;
    bool ShowSettingsDialog() override;

    /// Parent of the message boxes (the main window once it exists).
    void SetParentWidget(QWidget* parent) { m_parent = parent; }

    std::function<bool()> onSettingsDialog;

    TPortErrorForm PortErrorForm;
    TFTimeOut FTimeOut;
    TInfoForm InfoForm;
    TAnotherEnvForm AnotherEnvForm;

private:
    QPointer<QWidget> m_parent;
};

} // namespace pravex
