#include <rastrel/TracerDialogs.h>

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString FileFilter = QStringLiteral("Rastrel files (*.rsq)");

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(FileFilter);
    dialog.setDefaultSuffix(QStringLiteral("rsq"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtTracerDialogs::GetOpenFileName(QWidget* parent)
{
    return RunFileDialog(parent, QFileDialog::AcceptOpen);
}

QString QtTracerDialogs::GetSaveFileName(QWidget* parent)
{
    return RunFileDialog(parent, QFileDialog::AcceptSave);
}

std::optional<QColor> QtTracerDialogs::ChooseColor(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    return color;
}

void QtTracerDialogs::ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Rastrel"), text);
}
