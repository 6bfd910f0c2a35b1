#pragma once

#include <pravex/DecodedItems.h>

#include <QAbstractTableModel>

namespace pravex {

/// The decoded items as a table (čas, řádek, text). Cells are made when the view asks for them, so a
/// result of a hundred thousand items opens at once.
class DecodedItemsModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetItems(DecodedItems items);
    const DecodedItems& Items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DecodedItems m_items;
};

} // namespace pravex
