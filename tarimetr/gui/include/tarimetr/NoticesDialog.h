#pragma once

#include <cstdint>

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace tarimetr {

/// "Upozornění": the reminder after some hours of a connection and the monthly budget. It only
/// gathers the two numbers (0 = off); the unit decides what they do.
class NoticesDialog : public QDialog
{
    Q_OBJECT

public:
    NoticesDialog(std::uint32_t hours, std::uint32_t budget, QWidget* parent = nullptr);

    std::uint32_t Hours() const;
    std::uint32_t Budget() const;

private:
    QCheckBox* m_remind = nullptr;
    QSpinBox* m_hours = nullptr;
    QCheckBox* m_budgetOn = nullptr;
    QSpinBox* m_budget = nullptr;
};

} // namespace tarimetr
