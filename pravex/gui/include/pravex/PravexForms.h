#pragma once

#include <pravex/AnalyzerPrompts.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

namespace pravex {

/// The splash shown while the program starts: borderless, on top, centred, 400 x 21, " loading..." in red.
class TLoadingForm final : public QWidget
{
public:
    TLoadingForm();
    /// Shows the splash and lets it paint before the start-up blocks.
    void ShowAndPaint();

protected:
    /// Hides the splash when a dialog opens, so the always-on-top strip never covers a start-up message.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// A small fixed-size modal dialog: an icon at the left, lines of text at the right, buttons below. Each
/// button ends the dialog with its DialogResult; closing it otherwise gives Cancel.
class MessageForm : public QDialog
{
public:
    MessageForm(const QString& objectName, const QString& caption, QStyle::StandardPixmap icon,
                std::vector<bool> boldLines, Qt::Alignment alignment, QWidget* parent);

    void SetLines(const std::vector<std::string>& lines);
    QPushButton* AddButton(const QString& objectName, const QString& text, DialogResult result);
    /// Modal; the result of the button pressed, Cancel for the close box or Esc.
    DialogResult Ask();

    QLabel* LineLabel(std::size_t i) const { return m_lines.at(i); }

private:
    void Finish(DialogResult result);

    std::vector<QLabel*> m_lines;
    QWidget* m_buttonRow = nullptr;
    DialogResult m_result = DialogResult::Cancel;
};

/// "Chyba!": three lines, the first bold; the caller shows the buttons it needs.
class TPortErrorForm final : public MessageForm
{
public:
    explicit TPortErrorForm(QWidget* parent = nullptr);
    DialogResult Ask(const PortErrorDialog& dialog);

    QPushButton* RetryBt;
    QPushButton* CancelBt;
    QPushButton* OkBt;
};

/// The time-out notice ("Info"): two centred lines and "O.K.".
class TFTimeOut final : public MessageForm
{
public:
    explicit TFTimeOut(QWidget* parent = nullptr);
};

/// The overwrite question ("Info"): the file name, "Soubor již existuje!", "Přepsat soubor?" (bold).
class TInfoForm final : public MessageForm
{
public:
    explicit TInfoForm(QWidget* parent = nullptr);
};

/// The colours question ("Pozor!").
class TAnotherEnvForm final : public MessageForm
{
public:
    explicit TAnotherEnvForm(QWidget* parent = nullptr);
};

} // namespace pravex
