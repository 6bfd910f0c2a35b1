/*
 * Answers the analyzer's prompts with Qt dialogs. Port errors, time-out notices and the overwrite
 * and colour questions go to forms that this object owns and reuses. Plain and error messages each
 * use a fresh QMessageBox parented to m_parent. ShowSettingsDialog is forwarded to the
 * onSettingsDialog callback.
 */
#include <pravex/QtAnalyzerPrompts.h>

#include <QMessageBox>

namespace pravex {

QtAnalyzerPrompts::QtAnalyzerPrompts() = default;
QtAnalyzerPrompts::~QtAnalyzerPrompts() = default;

DialogResult QtAnalyzerPrompts::PortError(const PortErrorDialog& dialog)
{
    return PortErrorForm.Ask(dialog);
}

void QtAnalyzerPrompts::TimeOutNotice(const std::string& line1, const std::string& line2)
{
    FTimeOut.SetLines({line1, line2});
    FTimeOut.Ask();
}

void QtAnalyzerPrompts::Message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pravex"), QString::fromStdString(text), QMessageBox::Ok,
                    m_parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

void QtAnalyzerPrompts::ErrorMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pravex"), QString::fromStdString(text), QMessageBox::Ok,
                    m_parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

DialogResult QtAnalyzerPrompts::AskOverwrite(const std::array<std::string, 3>& lines)
{
    InfoForm.SetLines({lines.begin(), lines.end()});
    return InfoForm.Ask();
}

bool QtAnalyzerPrompts::AskLoadColors(const std::array<std::string, 3>& lines)
{
    AnotherEnvForm.SetLines({lines.begin(), lines.end()});
    // Only Yes counts; No, or closing the form (which Ask reports as Cancel), gives false.
    return AnotherEnvForm.Ask() == DialogResult::Yes;
}

bool QtAnalyzerPrompts::ShowSettingsDialog()
{
    // With no callback set, this returns false.
    return onSettingsDialog && onSettingsDialog();
}

} // namespace pravex
