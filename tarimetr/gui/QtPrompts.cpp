#include <tarimetr/QtPrompts.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tarimetr {

void QtPrompts::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon)
{
    QMessageBox::Icon qicon = QMessageBox::Critical;
    switch (icon) {
    case MessageIcon::Error:
        qicon = QMessageBox::Critical;
        break;
    case MessageIcon::Warning:
        qicon = QMessageBox::Warning;
        break;
    case MessageIcon::Information:
        qicon = QMessageBox::Information;
        break;
    case MessageIcon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qicon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    // The main window stays on top of everything; its messages must not hide behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool QtPrompts::AskYesNo(const std::string& text, const std::string& title)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    // Qt's own button texts are English unless a translation is installed; the program speaks Czech.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ano"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Ne"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtFileChooser::ChooseFile(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!request.initial.isEmpty())
        dialog.selectFile(request.initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace tarimetr
