#pragma once

#include <pravex/DecodedItemsModel.h>

#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pravex {

/// The tool window "Dekódované položky": the decoded items of the shown result, a click (or Enter) on one
/// shows its sample in the plot, and "Uložit jako CSV..." writes them.
class TDecodedItemsForm final : public QWidget
{
public:
    explicit TDecodedItemsForm(QWidget* parent = nullptr);

    void SetResult(std::shared_ptr<const DecodeResult> result);

    /// The item on table row `row` was picked: its 0-based start sample goes to onJump.
    void ItemPicked(int row);
    /// "Uložit jako CSV...": asks for a file, then SaveCsv.
    void SaveCsvClick();
    /// Writes the items; a failure goes to onError and leaves the earlier file. True when written.
    bool SaveCsv(const QString& path);

    std::function<void(std::uint64_t sample)> onJump;
    std::function<void(const std::string& message)> onError;

    QTableView* Table;
    QPushButton* SaveCsvBt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DecodedItemsModel* m_model;
};

} // namespace pravex
