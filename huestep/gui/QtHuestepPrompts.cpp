#include <huestep/QtHuestepPrompts.h>

#include <QColorDialog>
#include <QMessageBox>

namespace huestep {

void QtHuestepPrompts::ShowError(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok,
                    m_parent);
    box.exec();
}

std::optional<Rgb> QtHuestepPrompts::ChooseColor(Rgb initial)
{
    // The custom colours start all black every time; nothing the user adds there is kept.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    QColorDialog dialog(QColor(initial.red, initial.green, initial.blue), m_parent);
    // Qt's own dialog always shows the custom colours and the full picker.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return Rgb{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
               static_cast<std::uint8_t>(chosen.blue())};
}

void QtHuestepPrompts::ShowAbout(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, m_parent);
    box.exec();
}

} // namespace huestep
