/*
 * Shows a DecodedItems collection to Qt views as a flat table with three columns: time, row and
 * text. SetItems replaces the whole collection inside a model reset, so attached views drop their
 * old rows and ask for them again. The other methods only read the collection.
 */
#include <pravex/DecodedItemsModel.h>

#include <limits>

namespace pravex {

void DecodedItemsModel::SetItems(DecodedItems items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int DecodedItemsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Qt counts rows in int, so the count is capped at INT_MAX and any items beyond that are not
    // shown.
    return static_cast<int>(std::min<std::size_t>(m_items.Count(), std::numeric_limits<int>::max()));
}

int DecodedItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant DecodedItemsModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past the capped count are refused, so i stays within the collection.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto i = static_cast<std::size_t>(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // The tooltip returns the same text as the cell, so a cell cut short by its column shows in
    // full on hover.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case 0:
        return QString::fromStdString(m_items.TimeText(i));
    case 1:
        return QString::fromStdString(m_items.RowText(i));
    default:
        return QString::fromStdString(m_items.Text(i));
    }
}

QVariant DecodedItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0:
        return QStringLiteral("čas");
    case 1:
        return QStringLiteral("řádek");
    default:
        return QStringLiteral("text");
    }
}

} // namespace pravex
