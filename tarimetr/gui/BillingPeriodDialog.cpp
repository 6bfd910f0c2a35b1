/*
 * Builds the dialog that picks the first day of the billing period and of the next period, each
 * from 1 to 31. The two day lists are copied into the settings only in accept. The "celý měsíc"
 * box writes dodrzovatMesic in the settings directly when clicked. While that flag is set, the
 * next-period list follows the start list and is disabled.
 */
#include <tarimetr/BillingPeriodDialog.h>

#include <tarimetr/DialogLayout.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tarimetr {

namespace {

// Turns a stored day into a list position, clamping first: day 0 gives position 0 (day 1), day 40
// gives position 30 (day 31).
int DayPosition(std::uint32_t day)
{
    return static_cast<int>(std::clamp<std::uint32_t>(day, 1, 31)) - 1;
}

} // namespace

BillingPeriodDialog::BillingPeriodDialog(TarimetrSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("UCETNI_OBDOBI"));
    setWindowTitle(QStringLiteral("Zvolte si vlastní účetní období"));
    setFont(DialogFont());
    const qtgui::DialogUnits units(font());

    // With whole month on, the next period starts on the same day, so the stored value is aligned
    // before its list shows it.
    if (m_settings.dodrzovatMesic != 0)
        m_settings.uctStartNext = m_settings.uctStart;

    // After the units come the control id, then x, y, width and height in dialog units, as
    // PlaceList also passes them to Place.
    Place(new QLabel(QStringLiteral("Počáteční den účetního období"), this), units, 0, 7, 9, 112, 8);
    m_start = PlaceList(new QComboBox(this), units, 1031, 122, 7, 30);
    m_startNextLabel =
        Place(new QLabel(QStringLiteral("Počáteční den dalšího období"), this), units, 1035, 7, 27, 112, 8);
    m_startNext = PlaceList(new QComboBox(this), units, 1032, 122, 25, 30);
    // Item k names day k + 1, the mapping DayPosition and accept rely on.
    for (int day = 1; day <= 31; ++day) {
        m_start->addItem(QString::number(day));
        m_startNext->addItem(QString::number(day));
    }
    m_start->setCurrentIndex(DayPosition(m_settings.uctStart));
    m_startNext->setCurrentIndex(DayPosition(m_settings.uctStartNext));
    m_wholeMonth = Place(new QCheckBox(QStringLiteral("celý měsíc"), this), units, 1034, 7, 43, 60, 10);

    auto* ok = Place(new QPushButton(QStringLiteral("OK"), this), units, 1, 20, 60, 50, 14);
    ok->setDefault(true);
    auto* cancel = Place(new QPushButton(QStringLiteral("Storno"), this), units, 2, 90, 60, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // While whole month holds, choosing a start day moves the next-period list to the same
    // position.
    connect(m_start, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (m_settings.dodrzovatMesic != 0)
            m_startNext->setCurrentIndex(position);
    });
    connect(m_wholeMonth, &QCheckBox::clicked, this, [this] {
        // The click flips the stored flag itself. Turning it on also copies the start position to
        // the next-period list.
        m_settings.dodrzovatMesic = m_settings.dodrzovatMesic != 0 ? 0 : 1;
        if (m_settings.dodrzovatMesic != 0)
            m_startNext->setCurrentIndex(m_start->currentIndex());
        ShowWholeMonth();
    });
    // The box is created unchecked, so its state and the enabled state of the next-period controls
    // are set from the flag here.
    ShowWholeMonth();
    setFixedSize(units.X(160), units.Y(81));
}

void BillingPeriodDialog::ShowWholeMonth()
{
    const bool whole = m_settings.dodrzovatMesic != 0;
    m_wholeMonth->setChecked(whole);
    m_startNextLabel->setEnabled(!whole);
    m_startNext->setEnabled(!whole);
}

void BillingPeriodDialog::accept()
{
    // Position plus one gives the day back: position 14 stores day 15.
    m_settings.uctStart = static_cast<std::uint32_t>(m_start->currentIndex() + 1);
    m_settings.uctStartNext = static_cast<std::uint32_t>(m_startNext->currentIndex() + 1);
    QDialog::accept();
}

} // namespace tarimetr
