/*
 * Edits the two price programmes of the shared settings with two drop-down lists. The constructor
 * selects the stored values. Only accept writes the list positions back into the settings before
 * closing, so cancelling leaves them untouched.
 */
#include <tarimetr/TariffDialog.h>

#include <tarimetr/DialogLayout.h>
#include <tarimetr/Pricing.h>

#include <QComboBox>
#include <QPushButton>

namespace tarimetr {

TariffDialog::TariffDialog(TarimetrSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CENOVY_PROGRAM"));
    setWindowTitle(QStringLiteral("Volba cenového programu"));
    setFont(DialogFont());
    const qtgui::DialogUnits units(font());

    m_program = PlaceList(new QComboBox(this), units, 1025, 7, 7, 118);
    // This list starts at programme 1, so position = programme − 1. For example, cenovyProgram 3
    // selects index 2, while a stored 0 gives index −1, which is no selection.
    for (int p = 1; p < kProgramCount; ++p)
        m_program->addItem(QString::fromStdString(ProgramName(p)));
    m_program->setCurrentIndex(static_cast<int>(settings.cenovyProgram) - 1);

    m_iProgram = PlaceList(new QComboBox(this), units, 1026, 7, 25, 118);
    // This list starts at 0, so the position equals the stored value.
    for (int i = 0; i < kIProgramCount; ++i)
        m_iProgram->addItem(QString::fromStdString(IProgramName(i)));
    m_iProgram->setCurrentIndex(static_cast<int>(settings.internetovyCenovyProgram));

    auto* ok = Place(new QPushButton(QStringLiteral("OK"), this), units, 1, 14, 46, 50, 14);
    ok->setDefault(true);
    auto* cancel = Place(new QPushButton(QStringLiteral("Storno"), this), units, 2, 68, 46, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The fixed size is given in dialog units, so it scales with the font like the controls placed
    // above.
    setFixedSize(units.X(132), units.Y(67));
}

void TariffDialog::accept()
{
    // A stored programme outside the lists shows no selection; "OK" then keeps it.
    if (m_program->currentIndex() >= 0)
        m_settings.cenovyProgram = static_cast<std::uint32_t>(m_program->currentIndex() + 1);
    if (m_iProgram->currentIndex() >= 0)
        m_settings.internetovyCenovyProgram = static_cast<std::uint32_t>(m_iProgram->currentIndex());
    QDialog::accept();
}

} // namespace tarimetr
