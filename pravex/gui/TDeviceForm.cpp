/*
 * Picks an acquisition device, its sample rate, up to eight channels and driver options, while
 * DeviceDialogUnit does the scanning and checking. Hledat calls ScanClick, which fills the device
 * list from the unit and selects the first entry. DeviceChanged then fills the rates and the
 * channels for that device. OK calls OkClick, which asks the unit to build Choice and leaves the
 * dialog open with the error when it cannot.
 */
#include <pravex/TDeviceForm.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pravex {

TDeviceForm::TDeviceForm(DeviceDialogUnit& unit, DeviceBackend& backend, const AnalyzerSettings& settings,
                         QWidget* parent)
    : QDialog(parent), m_unit(unit), m_backend(backend), m_settings(settings)
{
    setObjectName(QStringLiteral("DeviceForm"));
    setWindowTitle(QStringLiteral("Zařízení"));
    auto* layout = new QVBoxLayout(this);
    auto* scan = new QPushButton(QStringLiteral("Hledat"), this);
    scan->setObjectName(QStringLiteral("ScanBt"));
    connect(scan, &QPushButton::clicked, this, [this] { ScanClick(); });
    layout->addWidget(new QLabel(QStringLiteral("Nalezená zařízení (ovladač – model – připojení):"), this));
    Devices = new QListWidget(this);
    Devices->setObjectName(QStringLiteral("Devices"));
    Devices->setMaximumHeight(90);
    // Clearing the list reports row -1, which DeviceChanged treats as no device.
    connect(Devices, &QListWidget::currentRowChanged, this, [this](int row) { DeviceChanged(row); });
    layout->addWidget(Devices);
    layout->addWidget(scan, 0, Qt::AlignLeft);
    auto* form = new QFormLayout;
    Rate = new QComboBox(this);
    Rate->setObjectName(QStringLiteral("Rate"));
    form->addRow(QStringLiteral("Vzorkovací kmitočet:"), Rate);
    Channels = new QListWidget(this);
    Channels->setObjectName(QStringLiteral("Channels"));
    Channels->setMaximumHeight(120);
    form->addRow(QStringLiteral("Kanály (nejvýše 8, na d0..d7):"), Channels);
    Options = new QLineEdit(this);
    Options->setObjectName(QStringLiteral("Options"));
    Options->setPlaceholderText(QStringLiteral("KLÍČ=HODNOTA:KLÍČ=HODNOTA"));
    form->addRow(QStringLiteral("Volby ovladače:"), Options);
    layout->addLayout(form);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setWordWrap(true);
    layout->addWidget(Status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 420);
}

void TDeviceForm::ScanClick()
{
    Devices->clear();
    for (const std::string& row : m_unit.ScanClick(m_backend))
        Devices->addItem(QString::fromStdString(row));
    // The status line shows the unit's own report of the scan.
    Status->setText(QString::fromStdString(m_unit.Status));
    if (Devices->count() > 0)
        Devices->setCurrentRow(0);
}

void TDeviceForm::DeviceChanged(int row)
{
    Rate->clear();
    Channels->clear();
    // With no device selected, the rate and channel lists stay empty.
    if (row < 0)
        return;
    for (const std::uint64_t r : m_unit.Rates(static_cast<std::size_t>(row)))
        Rate->addItem(QString::fromStdString(RateText(r)), QVariant::fromValue<qulonglong>(r));
    const auto& names = m_unit.Found()[static_cast<std::size_t>(row)].Channels;
    for (std::size_t n = 0; n < names.size(); ++n) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[n]), Channels);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first eight channels start ticked; with 16 channels, for example, 0 to 7 are checked
        // and 8 to 15 are not.
        item->setCheckState(n < 8 ? Qt::Checked : Qt::Unchecked);
    }
}

void TDeviceForm::OkClick()
{
    // Collects the list positions of the ticked channels, in order.
    std::vector<std::size_t> ticked;
    for (int n = 0; n < Channels->count(); ++n) {
        if (Channels->item(n)->checkState() == Qt::Checked)
            ticked.push_back(static_cast<std::size_t>(n));
    }
    std::string error;
    const int row = Devices->currentRow();
    // SIZE_MAX stands for no device selected; with no rates listed, currentData is an invalid
    // QVariant and the rate reads as 0.
    Choice = m_unit.OkClick(row < 0 ? SIZE_MAX : static_cast<std::size_t>(row), Rate->currentData().toULongLong(),
                            ticked, Options->text().trimmed().toStdString(), m_settings, &error);
    // On failure the dialog stays open and shows the unit's error text.
    if (!Choice) {
        Status->setText(QString::fromStdString(error));
        return;
    }
    accept();
}

} // namespace pravex
