#pragma once

#include <pravex/SourceUnit.h>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace pravex {

/// "Zařízení": scans, lists driver, model and connection, and offers rate, channels and driver options.
/// Every rule is the DeviceDialogUnit's; this only shows it.
class TDeviceForm final : public QDialog
{
public:
    TDeviceForm(DeviceDialogUnit& unit, DeviceBackend& backend, const AnalyzerSettings& settings,
                QWidget* parent = nullptr);

    void ScanClick();
    void DeviceChanged(int row);
    /// "OK": the choice, or a message in the dialog and nothing.
    void OkClick();

    std::optional<DeviceChoice> Choice;

    QListWidget* Devices = nullptr;
    QComboBox* Rate = nullptr;
    QListWidget* Channels = nullptr;
    QLineEdit* Options = nullptr;
    QLabel* Status = nullptr;

private:
    DeviceDialogUnit& m_unit;
    DeviceBackend& m_backend;
    AnalyzerSettings m_settings;
};

} // namespace pravex
