#pragma once

#include <tarimetr/Settings.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace tarimetr {

/// UCETNI_OBDOBI, "Zvolte si vlastní účetní období": the first day of the billing month (1031) and
/// of the next one (1032), which follows the first while "celý měsíc" (1034) is ticked. The box
/// takes effect at once, also when the dialog is then left with "Storno".
class BillingPeriodDialog : public QDialog
{
    Q_OBJECT

public:
    BillingPeriodDialog(TarimetrSettings& settings, QWidget* parent = nullptr);

    void accept() override;

private:
    void ShowWholeMonth();

    TarimetrSettings& m_settings;
    QComboBox* m_start = nullptr;
    QComboBox* m_startNext = nullptr;
    QLabel* m_startNextLabel = nullptr;
    QCheckBox* m_wholeMonth = nullptr;
};

} // namespace tarimetr
