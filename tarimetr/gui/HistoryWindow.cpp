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

namespace tarimetr {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QComboBox* List(const std::vector<std::string>& entries, const char* name, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    for (const std::string& e : entries)
        list->addItem(Q(e));
    return list;
}

} // namespace

/// The rows of the unit's view; texts are made when the table asks for them.
class HistoryTableModel final : public QAbstractTableModel
{
public:
    HistoryTableModel(const std::vector<HistoryRow>& rows, QObject* parent)
        : QAbstractTableModel(parent), m_rows(rows), m_columns(HistoryColumns())
    {}

    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= static_cast<int>(m_columns.size()))
            return {};
        return Q(m_columns[static_cast<std::size_t>(section)]);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
            return {};
        if (role == Qt::TextAlignmentRole)
            return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const HistoryRow& r = m_rows[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return Q(HistoryDate(r));
        case 1:
            return Q(HistoryClock(r.startSecond));
        case 2:
            return Q(HistoryClock(r.startSecond + r.duration));
        case 3:
            return Q(HistoryDuration(r.seconds));
        case 4:
        case 5:
        case 6:
            return Q(HistoryDuration(r.bandSeconds[index.column() - 4]));
        default:
            return Q(HistoryPrice(r.price));
        }
    }

private:
    const std::vector<HistoryRow>& m_rows;
    std::vector<std::string> m_columns;
};

HistoryWindow::HistoryWindow(HistoryUnit& unit, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_unit(unit)
{
    setObjectName(QStringLiteral("HISTORIE"));
    setWindowTitle(QStringLiteral("Historie spojení"));
    setFont(DialogFont());
    setModal(false);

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

    m_chartView = new QChartView(new QChart, this);
    m_chartView->setObjectName(QStringLiteral("chart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(230);

    m_model = new HistoryTableModel(m_unit.view.rows, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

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

    connect(m_years, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnYearSelected, i); });
    connect(m_months, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnMonthSelected, i); });
    connect(m_weekdays, &QComboBox::currentIndexChanged, this,
            [this](int i) { Call(&HistoryUnit::OnWeekdaySelected, i); });
    connect(m_bands, &QComboBox::currentIndexChanged, this, [this](int i) { Call(&HistoryUnit::OnBandSelected, i); });
    connect(m_chartKind, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_unit.OnChartKind(i == 1 ? ChartKind::Months : ChartKind::Days);
        Mirror();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] { m_unit.OnExport(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::Call(void (HistoryUnit::*handler)(int), int position)
{
    (m_unit.*handler)(position);
    Mirror();
}

void HistoryWindow::Mirror()
{
    const HistoryView& v = m_unit.view;
    MirrorEntries(m_years, m_shownYears, v.years);
    Select(m_years, v.yearSel);
    Select(m_months, v.monthSel);
    Select(m_weekdays, v.weekdaySel);
    Select(m_bands, v.bandSel);
    Select(m_chartKind, v.chart == ChartKind::Months ? 1 : 0);
    m_model->Reset();
    m_totals->setText(Q(v.totals));
    ShowChart();
}

void HistoryWindow::ShowChart()
{
    const HistoryView& v = m_unit.view;
    // A new chart each time: axes taken off a chart linger in its scene.
    auto* chart = new QChart;
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;

    auto* cost = new QBarSet(QStringLiteral("Cena (Kč)"));
    cost->setColor(QColor(0, 0, 255));
    auto* time = new QLineSeries;
    time->setName(QStringLiteral("Čas připojení (h)"));
    time->setColor(QColor(220, 120, 0));
    QStringList labels;
    double maxCost = 0;
    double maxHours = 0;
    for (std::size_t i = 0; i < v.bars.size(); ++i) {
        const ChartBar& bar = v.bars[i];
        const double crowns = static_cast<double>(bar.price) / 100.0;
        const double hours = static_cast<double>(bar.seconds) / 3600.0;
        *cost << crowns;
        time->append(static_cast<double>(i), hours);
        labels << Q(bar.label);
        maxCost = std::max(maxCost, crowns);
        maxHours = std::max(maxHours, hours);
    }
    auto* bars = new QBarSeries;
    bars->append(cost);
    chart->addSeries(bars);
    chart->addSeries(time);

    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    QFont small = font();
    small.setPointSize(6);
    categories->setLabelsFont(small);
    // Too many days or months for their names: the bars speak for themselves.
    categories->setLabelsVisible(labels.size() <= 36);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    time->attachAxis(categories);

    auto* crownsAxis = new QValueAxis;
    crownsAxis->setTitleText(QStringLiteral("Kč"));
    crownsAxis->setRange(0, maxCost > 0 ? maxCost * 1.1 : 1);
    crownsAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(crownsAxis, Qt::AlignLeft);
    bars->attachAxis(crownsAxis);
    auto* hoursAxis = new QValueAxis;
    hoursAxis->setTitleText(QStringLiteral("hodiny"));
    hoursAxis->setRange(0, maxHours > 0 ? maxHours * 1.1 : 1);
    hoursAxis->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(hoursAxis, Qt::AlignRight);
    time->attachAxis(hoursAxis);

    chart->setTitle(v.chart == ChartKind::Days ? QStringLiteral("Cena a čas připojení po dnech")
                                               : QStringLiteral("Cena a čas připojení po měsících"));
    chart->legend()->setAlignment(Qt::AlignBottom);
}

} // namespace tarimetr
