/*
 * Shows the reminder and budget settings as two check box and spin box pairs, where 0 in either
 * number means off. Each check box enables its spin box through a toggled connection. Hours and
 * Budget read a spin box's value only while its check box is ticked, and give 0 otherwise.
 */
#include <tarimetr/NoticesDialog.h>

#include <tarimetr/DialogLayout.h>
#include <tarimetr/Settings.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

namespace tarimetr {

namespace {

// The range starts at 1, so a stored 0 shows as 1 in a disabled box. For example, hours 0 gives 1
// and disabled, while hours 5 gives 5 and enabled. QSpinBox clamps a value above `maximum` to the
// maximum.
QSpinBox* Spin(int maximum, std::uint32_t value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(1, maximum);
    spin->setValue(value == 0 ? 1 : static_cast<int>(value));
    spin->setEnabled(value != 0);
    return spin;
}

} // namespace

NoticesDialog::NoticesDialog(std::uint32_t hours, std::uint32_t budget, QWidget* parent) : QDialog(parent)
{
    BeginOptionDialog(this, QStringLiteral("UPOZORNENI"), QStringLiteral("Upozornění"));
    const qtgui::DialogUnits u(font());

    m_remind = Place(new QCheckBox(QStringLiteral("Připomenout běžící měření po"), this), u, 0, 7, 9, 118, 10);
    m_remind->setObjectName(QStringLiteral("remind"));
    // Both the tick here and the enabled state set in Spin follow `value != 0`, so the pair starts
    // out consistent before the toggled connection takes over.
    m_remind->setChecked(hours != 0);
    m_hours = Place(Spin(static_cast<int>(kMaxReminderHours), hours, this), u, 0, 127, 7, 36, 13);
    m_hours->setObjectName(QStringLiteral("hours"));
    Place(new QLabel(QStringLiteral("hodinách"), this), u, 0, 167, 9, 40, 10);

    m_budgetOn = Place(new QCheckBox(QStringLiteral("Měsíční rozpočet"), this), u, 0, 7, 27, 118, 10);
    m_budgetOn->setObjectName(QStringLiteral("budgetOn"));
    m_budgetOn->setChecked(budget != 0);
    m_budget = Place(Spin(static_cast<int>(kMaxMonthlyBudget), budget, this), u, 0, 127, 25, 36, 13);
    m_budget->setObjectName(QStringLiteral("budget"));
    Place(new QLabel(QStringLiteral("Kč"), this), u, 0, 167, 27, 40, 10);

    connect(m_remind, &QCheckBox::toggled, m_hours, &QWidget::setEnabled);
    connect(m_budgetOn, &QCheckBox::toggled, m_budget, &QWidget::setEnabled);
    EndOptionDialog(this, u);
}

std::uint32_t NoticesDialog::Hours() const
{
    // An unticked box gives 0 whatever the spin box holds; a ticked one gives at least 1, because
    // the range starts at 1.
    return m_remind->isChecked() ? static_cast<std::uint32_t>(m_hours->value()) : 0;
}

std::uint32_t NoticesDialog::Budget() const
{
    return m_budgetOn->isChecked() ? static_cast<std::uint32_t>(m_budget->value()) : 0;
}

} // namespace tarimetr
