/*
 * Shows a non-modal, top-most window over the connection history kept by a HistoryUnit. It has
 * filter lists, a chart of price bars and a time line, a row table, the totals and an export
 * button. Each user change goes to one of the unit's handlers, and then Mirror copies the unit's
 * view back into every control with signals blocked, so the copy calls no handler again. The table
 * model reads the unit's rows by reference, so Mirror resets it after each change. The chart is
 * built once, and later only its values and axes are replaced.
 */
#include <tarimetr/HistoryWindow.h>

#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/DialogLayout.h>

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <functional>

namespace tarimetr {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Items are added before any signal is connected, so filling a list here calls no handler.
QComboBox* List(const std::vector<std::string>& entries, const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    for (const std::string& e : entries)
        list->addItem(Q(e));
    return list;
}

// The axis runs from 0 to scale.top with scale.ticks ticks. The decimals build a printf-style
// label format: 2 gives "%.2f".
void Scale(QValueAxis* axis, const AxisScale& scale)
{
    axis->setRange(0, scale.top);
    axis->setTickCount(scale.ticks);
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(scale.decimals) + QStringLiteral("f"));
}

} // namespace

/// The rows of the unit's view; texts are made when the table asks for them.
class HistoryTableModel final : public QAbstractTableModel
{
public:
    // m_rows is bound to unit.view.rows and holds no copy. The unit must outlive the model, and a
    // change of rows is seen only after Reset.
    HistoryTableModel(HistoryUnit& unit, std::function<void()> mirror, QObject* parent)
        : QAbstractTableModel(parent), m_unit(unit), m_rows(unit.view.rows), m_columns(HistoryColumns()),
          m_mirror(std::move(mirror))
    {}

    /// A click on a column's title: the unit sorts, the window shows it.
    void sort(int column, Qt::SortOrder) override
    {
        if (column < 0)
            return; // sorting switched on, no column chosen yet
        // The order Qt asks for is ignored: the unit decides the direction, and the mirror
        // callback then shows it in the header.
        m_unit.OnSort(column);
        m_mirror();
    }

    // An empty reset pair: the rows live in the unit, so the views only have to drop what they
    // cached and ask again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat table: only the invisible root has rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only column titles are given; the vertical header is hidden.
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= static_cast<int>(m_columns.size()))
            return {};
        return Q(m_columns[static_cast<std::size_t>(section)]);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
            return {};
        // Columns 0 and 1 hold dates and are left-aligned; times and prices are right-aligned.
        if (role == Qt::TextAlignmentRole)
            return index.column() <= 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const HistoryRow& r = m_rows[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return Q(HistoryDate(r));
        case 1:
            return Q(HistoryCountedDate(r));
        case 2:
            return Q(HistoryClock(r.startSecond));
        case 3:
            // The end time is derived as start second plus duration.
            return Q(HistoryClock(r.startSecond + r.duration));
        case 4:
            return Q(HistoryDuration(r.seconds));
        case 5:
        case 6:
        case 7:
            // Columns 5 to 7 map to bandSeconds 0 to 2: column 6 reads bandSeconds[1].
            return Q(HistoryDuration(r.bandSeconds[index.column() - 5]));
        default:
            // Every column from 8 on shows the price.
            return Q(HistoryPrice(r.price));
        }
    }

private:
    HistoryUnit& m_unit;
    const std::vector<HistoryRow>& m_rows;
    std::vector<std::string> m_columns;
    // Called after a header sort so that the window mirrors the unit's new order.
    std::function<void()> m_mirror;
};

HistoryWindow::HistoryWindow(HistoryUnit& unit, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_unit(unit)
{
    setObjectName(QStringLiteral("HISTORIE"));
    setWindowTitle(QStringLiteral("Historie spojení"));
    setFont(DialogFont());
    setModal(false);

    // Starts empty; Mirror fills it from the unit's year entries.
    m_years = List({}, "years", this);
    m_months = List(MonthListEntries(), "months", this);
    m_weekdays = List(WeekdayListEntries(), "weekdays", this);
    m_bands = List(BandListEntries(), "bands", this);
    m_chartKind = List({"Po dnech období", "Po měsících"}, "chartKind", this);

    auto* filters = new QHBoxLayout;
    const auto labelled = [this, filters](const char* text, QComboBox* list) {
        filters->addWidget(new QLabel(QString::fromUtf8(text), this));
        filters->addWidget(list);
    };
    labelled("Roky", m_years);
    labelled("Měsíce", m_months);
    labelled("Dny v týdnu", m_weekdays);
    labelled("Časová pásma", m_bands);
    labelled("Graf", m_chartKind);
    filters->addStretch();

    // This placeholder chart is replaced and deleted by BuildChart.
    m_chartView = new QChartView(new QChart, this);
    m_chartView->setObjectName(QStringLiteral("chart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(230);
    BuildChart();

    m_model = new HistoryTableModel(
        m_unit, [this] { Mirror(); }, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorted by the unit, any column; the header only shows the indicator.
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's column. With -1, that reaches sort with a
    // negative column, which returns without calling the unit.
    m_table->setSortingEnabled(true);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("totals"));
    auto* exportButton = new QPushButton(QStringLiteral("Export do CSV..."), this);
    exportButton->setObjectName(QStringLiteral("export"));
    exportButton->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totals, 1);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_chartView, 3);
    layout->addWidget(m_table, 2);
    layout->addLayout(bottom);
    resize(900, 580);

    // Each filter change goes through Call, which runs the handler and then mirrors the whole
    // view.
    connect(m_years, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnYearSelected, i); });
    connect(m_months, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnMonthSelected, i); });
    connect(m_weekdays, &QComboBox::currentIndexChanged, this,
            [this](int i) { Call(&HistoryUnit::OnWeekdaySelected, i); });
    connect(m_bands, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnBandSelected, i); });
    // Position 1 is "Po měsících"; any other position asks for days.
    connect(m_chartKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_unit.OnChartKind(i == 1 ? ChartKind::Months : ChartKind::Days);
        Mirror();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] { m_unit.OnExport(); });
    // Closing only hides the window, so the unit and the controls keep their state for the next
    // showing.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

HistoryWindow::~HistoryWindow() = default;

// Shared path of the four filter lists: the member-pointer handler gets the list position, and
// then the view is mirrored.
void HistoryWindow::Call(void (HistoryUnit::*handler)(int), int position)
{
    (m_unit.*handler)(position);
    Mirror();
}

void HistoryWindow::Mirror()
{
    const HistoryView& v = m_unit.view;
    // Entries go first because Select clears a position beyond the list's current count.
    MirrorEntries(m_years, m_shownYears, v.years);
    Select(m_years, v.yearSel);
    Select(m_months, v.monthSel);
    Select(m_weekdays, v.weekdaySel);
    Select(m_bands, v.bandSel);
    Select(m_chartKind, v.chart == ChartKind::Months ? 1 : 0);
    // Resets after the filters are selected, so the table rereads the rows the unit has just
    // produced.
    m_model->Reset();
    {
        // Blocked because a changed indicator would reach the model's sort and make the unit sort
        // again.
        const QSignalBlocker quiet(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(v.sortColumn,
                                                      v.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    m_totals->setText(Q(v.totals));
    ShowChart();
}

void HistoryWindow::BuildChart()
{
    // One chart for the window's life, its values replaced on each change: building a chart and its
    // scene anew costs more than a filter change may take.
    auto* chart = new QChart;
    m_cost = new QBarSet(QStringLiteral("Cena (Kč)"));
    m_cost->setColor(QColor(0, 0, 255));
    m_bars = new QBarSeries;
    m_bars->append(m_cost);
    m_time = new QLineSeries;
    m_time->setName(QStringLiteral("Čas připojení (h)"));
    m_time->setColor(QColor(220, 120, 0));
    chart->addSeries(m_bars);
    chart->addSeries(m_time);

    m_categories = new QBarCategoryAxis;
    QFont small = font();
    small.setPointSize(6);
    m_categories->setLabelsFont(small);
    // Upright, so that "15.3." fits under a bar of a month's day chart.
    m_categories->setLabelsAngle(-90);
    chart->addAxis(m_categories, Qt::AlignBottom);
    m_bars->attachAxis(m_categories);
    m_time->attachAxis(m_categories);

    m_crownsAxis = new QValueAxis;
    m_crownsAxis->setTitleText(QStringLiteral("Kč"));
    chart->addAxis(m_crownsAxis, Qt::AlignLeft);
    m_bars->attachAxis(m_crownsAxis);
    m_hoursAxis = new QValueAxis;
    m_hoursAxis->setTitleText(QStringLiteral("hodiny"));
    chart->addAxis(m_hoursAxis, Qt::AlignRight);
    m_time->attachAxis(m_hoursAxis);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // setChart does not delete the chart it replaces, so the old one is deleted here.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
}

void HistoryWindow::ShowChart()
{
    const HistoryView& v = m_unit.view;
    QStringList labels;
    QList<qreal> costs;
    QList<QPointF> hours;
    costs.reserve(static_cast<qsizetype>(v.bars.size()));
    hours.reserve(static_cast<qsizetype>(v.bars.size()));
    for (std::size_t i = 0; i < v.bars.size(); ++i) {
        const ChartBar& bar = v.bars[i];
        // Prices come in haléř and seconds in seconds: 12345 haléř plot as 123.45 Kč, and 5400 s
        // as 1.5 h.
        costs << static_cast<double>(bar.price) / 100.0;
        // The line's x is the bar index, so each point sits over its own category.
        hours << QPointF(static_cast<double>(i), static_cast<double>(bar.seconds) / 3600.0);
        labels << Q(bar.label);
    }
    // Categories are rebuilt only when the labels differ, so an unchanged axis keeps its items.
    if (labels != m_categories->categories()) {
        m_categories->clear();
        m_categories->append(labels);
        // Too many days or months for their names: the bars speak for themselves.
        m_categories->setLabelsVisible(labels.size() <= 36);
    }
    if (m_cost->count() == costs.size()) {
        // The same bars with new heights: the bars' items stay.
        for (qsizetype i = 0; i < costs.size(); ++i)
            if (m_cost->at(i) != costs[i])
                m_cost->replace(i, costs[i]);
    } else {
        // With a different bar count the set is emptied and refilled as a whole.
        m_cost->remove(0, m_cost->count());
        m_cost->append(costs);
    }
    // Swaps all points of the time line in one call.
    m_time->replace(hours);
    Scale(m_crownsAxis, v.costAxis);
    Scale(m_hoursAxis, v.hoursAxis);
    // The title follows chartShown rather than the requested chart kind; any value other than Days
    // or Months gives the yearly title.
    m_chartView->chart()->setTitle(v.chartShown == ChartKind::Days ? QStringLiteral("Cena a čas připojení po dnech")
                                   : v.chartShown == ChartKind::Months
                                       ? QStringLiteral("Cena a čas připojení po měsících")
                                       : QStringLiteral("Cena a čas připojení po letech"));
}

} // namespace tarimetr
