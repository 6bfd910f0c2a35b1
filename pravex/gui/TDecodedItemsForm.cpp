/*
 * Shows the items of a decode result in a read-only, single-row-selection table inside a tool
 * window. SetResult hands the result to DecodedItemsModel and enables the CSV button only when
 * there are items. A click on a row, or Enter through eventFilter, goes to ItemPicked, which
 * passes the item's start to onJump. SaveCsvClick asks for a file name and SaveCsv writes the
 * items, reporting a failure through onError or, when that is unset, a message box.
 */
#include <pravex/TDecodedItemsForm.h>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include <filesystem>

namespace pravex {

TDecodedItemsForm::TDecodedItemsForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DecodedItemsForm"));
    setWindowTitle(QStringLiteral("Dekódované položky"));
    auto* layout = new QVBoxLayout(this);
    m_model = new DecodedItemsModel(this);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("DecodedItemsTable"));
    Table->setModel(m_model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setWordWrap(false);
    // Fixed row heights and column widths: nothing is measured over all the rows of a large result.
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 4 pixels.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setColumnWidth(0, 110);
    Table->setColumnWidth(1, 160);
    // The form filters the table's own key presses so that Enter picks the current row.
    Table->installEventFilter(this);
    connect(Table, &QTableView::clicked, this, [this](const QModelIndex& index) { ItemPicked(index.row()); });
    layout->addWidget(Table);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveCsvBt = new QPushButton(QStringLiteral("Uložit jako CSV..."), this);
    SaveCsvBt->setObjectName(QStringLiteral("SaveCsvBt"));
    connect(SaveCsvBt, &QPushButton::clicked, this, [this] { SaveCsvClick(); });
    buttons->addWidget(SaveCsvBt);
    layout->addLayout(buttons);
    resize(520, 400);
    // Starting with a null result sets up the model and the CSV button's state before the first
    // real result arrives.
    SetResult(nullptr);
}

void TDecodedItemsForm::SetResult(std::shared_ptr<const DecodeResult> result)
{
    m_model->SetItems(DecodedItems(std::move(result)));
    SaveCsvBt->setEnabled(m_model->Items().Count() > 0);
}

void TDecodedItemsForm::ItemPicked(int row)
{
    // Also catches row -1, which Enter gives when the table has no current index.
    if (row < 0 || static_cast<std::size_t>(row) >= m_model->Items().Count())
        return;
    if (onJump)
        onJump(m_model->Items().Start(static_cast<std::size_t>(row)));
}

void TDecodedItemsForm::SaveCsvClick()
{
    QFileDialog dialog(this, QStringLiteral("Uložit jako CSV"), QString(), QStringLiteral("CSV (*.csv)"));
    dialog.setObjectName(QStringLiteral("SaveCsvDialog"));
    // With the Qt dialog, defaultSuffix adds ".csv" to a name typed without an extension;
    // cancelling or an empty selection writes nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveCsv(dialog.selectedFiles().constFirst());
}

bool TDecodedItemsForm::SaveCsv(const QString& path)
{
    // SaveCsv on the items returns an error text on failure and nothing on success.
    const auto error = m_model->Items().SaveCsv(std::filesystem::path(path.toStdString()));
    if (!error)
        return true;
    if (onError)
        onError(*error);
    else
        QMessageBox::critical(this, QStringLiteral("Chyba!"), QString::fromStdString(*error));
    return false;
}

bool TDecodedItemsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Return on the table are consumed, so they pick the row and do not reach any
    // default button; every other event goes to the base filter.
    if (watched == Table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ItemPicked(Table->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pravex
