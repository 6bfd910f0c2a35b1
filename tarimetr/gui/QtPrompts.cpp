/*
 * Presents the core's messages, yes/no questions and file choices as modal Qt dialogs parented to
 * `m_parent`. Each dialog is raised with the stay-on-top flag and run with exec, so every call
 * blocks until the user answers. Button texts are set in Czech where Qt would otherwise use its
 * own.
 */
#include <tarimetr/QtPrompts.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tarimetr {

void QtPrompts::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon)
{
    // The Critical preset also covers an icon value outside the four cases.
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
    // The box has only an OK button, and the result of exec is not used.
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
    // Any result other than Yes gives false, including a box closed without choosing.
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtPrompts::ChooseFile(const FileChoice& request)
{
    QFileDialog dialog(m_parent, QString::fromStdString(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // ExistingFile is used only when opening with `mustExist`; saving always uses AnyFile, so a
    // new name can be typed.
    dialog.setFileMode(request.mustExist && !request.save ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    for (const std::string& f : request.filters)
        filters << QString::fromStdString(f);
    dialog.setNameFilters(filters);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A path is preselected only when the request gives one.
    if (!request.initial.empty())
        dialog.selectFile(QString::fromStdString(request.initial));
    // Both a cancelled dialog and an accepted one with no selection give nullopt; otherwise only
    // the first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

} // namespace tarimetr
