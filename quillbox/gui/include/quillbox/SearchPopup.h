#pragma once

#include <quillbox/SearchPicker.h>

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;

namespace quillbox {

/// The search picker at the mouse: a line to type the filter into and the clips that match it.
/// Up and Down choose, Enter or a double click closes it and calls `chosen` with the chosen row, Esc
/// or a click elsewhere closes it; Delete, Ctrl+P and Ctrl+E call removeChosen, pinChosen and
/// editChosen. It mirrors the SearchPicker it is given after every key, and closing it lets go of
/// the picker's rows.
class SearchPopup final : public QWidget
{
public:
    SearchPopup(SearchPicker& picker, std::function<void(const PickerRow&)> chosen);

    /// Shows the picker's rows with the pointer at its top-left corner, kept on the screen.
    void PopUp(QPoint at);
    /// Shows the picker's rows again after they changed.
    void Mirror();

    std::function<void()> removeChosen;
    std::function<void()> pinChosen;
    std::function<void()> editChosen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Select(int row);
    void Choose();

    SearchPicker& m_picker;
    std::function<void(const PickerRow&)> m_chosen;
    QLineEdit* m_query;
    QListWidget* m_list;
};

} // namespace quillbox
