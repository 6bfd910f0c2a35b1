#pragma once

#include <tarimetr/HistoryUnit.h>

#include <QDialog>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QComboBox;
class QLabel;
class QTableView;

namespace tarimetr {

class HistoryTableModel;

/// "Historie spojení": the connections of the log as a table under the analysis filters, their
/// totals and a chart of cost and time per day of the billing period or per month. It mirrors its
/// unit's view after each call.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryWindow(HistoryUnit& unit, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    /// Shows the view as it stands (after the unit's Open or Refresh).
    void Mirror();

private:
    void Call(void (HistoryUnit::*handler)(int), int position);
    void BuildChart();
    void ShowChart();

    HistoryUnit& m_unit;
    HistoryTableModel* m_model = nullptr;
    QComboBox* m_years = nullptr;
    QComboBox* m_months = nullptr;
    QComboBox* m_weekdays = nullptr;
    QComboBox* m_bands = nullptr;
    QComboBox* m_chartKind = nullptr;
    QChartView* m_chartView = nullptr;
    QBarSeries* m_bars = nullptr;
    QBarSet* m_cost = nullptr;
    QLineSeries* m_time = nullptr;
    QBarCategoryAxis* m_categories = nullptr;
    QValueAxis* m_crownsAxis = nullptr;
    QValueAxis* m_hoursAxis = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_totals = nullptr;
    std::vector<std::string> m_shownYears;
};

} // namespace tarimetr
