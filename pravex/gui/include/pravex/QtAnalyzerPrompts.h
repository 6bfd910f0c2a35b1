#pragma once

#include <pravex/AnalyzerPrompts.h>
#include <pravex/PravexForms.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pravex {

/// The core's questions and notices as the window's dialogs, each made once and kept. What the window
/// itself must do (mirror the status bar, move the progress bar, repaint, open the settings) goes to the
/// handlers the window sets.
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
    void ProgressChanged(bool visible, int position) override;
    void Refresh() override;
    void Repaint() override;

    /// Parent of the message boxes (the main window once it exists).
    void SetParentWidget(QWidget* parent) { m_parent = parent; }

    std::function<bool()> onSettingsDialog;
    std::function<void(bool, int)> onProgress;
    std::function<void()> onRefresh;
    std::function<void()> onRepaint;

    TPortErrorForm PortErrorForm;
    TFTimeOut FTimeOut;
    TInfoForm InfoForm;
    TAnotherEnvForm AnotherEnvForm;

private:
    QPointer<QWidget> m_parent;
};

} // namespace pravex
