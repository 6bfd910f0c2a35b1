/*
 * Builds a small option dialog with a checkbox and an interface-name field, keeps the field greyed
 * out while the box is unchecked, and lets the caller read both values back through On and
 * Interfaces.
 */
#include <tarimetr/LinkDialog.h>

#include <tarimetr/DialogLayout.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace tarimetr {

LinkDialog::LinkDialog(bool on, const std::string& interfaces, QWidget* parent) : QDialog(parent)
{
    BeginOptionDialog(this, QStringLiteral("LINKA"), QStringLiteral("Linka"));
    const qtgui::DialogUnits u(font());

    m_on = Place(new QCheckBox(QStringLiteral("Spouštět a zastavovat měření se spojením"), this), u, 0, 7, 9, 190, 10);
    m_on->setObjectName(QStringLiteral("linkOn"));
    m_on->setChecked(on);
    Place(new QLabel(QStringLiteral("Rozhraní:"), this), u, 0, 7, 27, 40, 10);
    m_interfaces = Place(new QLineEdit(QString::fromStdString(interfaces), this), u, 0, 50, 25, 147, 13);
    m_interfaces->setObjectName(QStringLiteral("interfaces"));
    m_interfaces->setToolTip(QStringLiteral("Jména nebo vzory oddělené čárkou, např. ppp*,wwan*"));
    // Starts in step with the box. The connection below keeps the field in step on every later
    // toggle, whether by click or by setChecked.
    m_interfaces->setEnabled(on);
    connect(m_on, &QCheckBox::toggled, m_interfaces, &QWidget::setEnabled);
    EndOptionDialog(this, u);
}

bool LinkDialog::On() const
{
    return m_on->isChecked();
}

std::string LinkDialog::Interfaces() const
{
    // Returns the text exactly as typed. The comma-separated names or patterns are not split or
    // checked here.
    return m_interfaces->text().toStdString();
}

} // namespace tarimetr
