#pragma once

#include <tarimetr/Settings.h>

#include <QDialog>

class QComboBox;

namespace tarimetr {

/// CENOVY_PROGRAM, "Volba cenového programu": the price programme (1025) and the Internet
/// programme (1026). "OK" stores both; "Storno" and the close box leave them as they were.
class TariffDialog : public QDialog
{
    Q_OBJECT

public:
    TariffDialog(TarimetrSettings& settings, QWidget* parent = nullptr);

    void accept() override;

private:
    TarimetrSettings& m_settings;
    QComboBox* m_program = nullptr;
    QComboBox* m_iProgram = nullptr;
};

} // namespace tarimetr
