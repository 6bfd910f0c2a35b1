/*
 * Implements the tracer's prompts with Qt dialogs parented to m_parent. Opening and saving a file
 * share one dialog runner, colour choice goes through QColorDialog, and warnings and errors both
 * appear as a warning box titled Rastrel. A cancelled file dialog yields an empty string, and a
 * cancelled colour dialog yields no value.
 */
#include <rastrel/TracerDialogs.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString FileFilter = QStringLiteral("Rastrel files (*.rsq)");

std::string RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file, while saving accepts any name, including a new one.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(FileFilter);
    dialog.setDefaultSuffix(QStringLiteral("rsq"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

} // namespace

std::string QtTracerPrompts::AskOpenFileName()
{
    return RunFileDialog(m_parent, QFileDialog::AcceptOpen);
}

std::string QtTracerPrompts::AskSaveFileName()
{
    return RunFileDialog(m_parent, QFileDialog::AcceptSave);
}

std::optional<canvas::Rgb> QtTracerPrompts::ChooseColor(canvas::Rgb initial)
{
    const QColor color = QColorDialog::getColor(QColor::fromRgb(initial), m_parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    // QColor::rgb() carries alpha in its top byte; the mask keeps only the 24 colour bits.
    return static_cast<canvas::Rgb>(color.rgb() & 0xFFFFFF);
}

void QtTracerPrompts::Warning(const std::string& text)
{
    QMessageBox::warning(m_parent, QStringLiteral("Rastrel"), QString::fromStdString(text));
}

void QtTracerPrompts::ErrorMessage(const std::string& text)
{
    QMessageBox::warning(m_parent, QStringLiteral("Rastrel"), QString::fromStdString(text));
}
