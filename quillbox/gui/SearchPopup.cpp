/*
 * A Qt popup that shows a SearchPicker's rows under a query line and passes keys on to the picker.
 * Typing sets the picker's query and rebuilds the list. An event filter on the query line catches
 * Up, Down, Enter, Esc and the action keys, so the list never takes the focus. The picker owns the
 * rows and the selection, and the widget only mirrors them; hiding the popup clears the list and
 * closes the picker.
 */
#include <quillbox/SearchPopup.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillbox {

SearchPopup::SearchPopup(SearchPicker& picker, std::function<void(const PickerRow&)> chosen)
    : QWidget(nullptr, Qt::Popup), m_picker(picker), m_chosen(std::move(chosen)), m_query(new QLineEdit(this)),
      m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("searchPicker"));
    setWindowTitle(QStringLiteral("Search Clips"));
    m_query->setObjectName(QStringLiteral("query"));
    m_query->setPlaceholderText(QStringLiteral("Type to search the clips of all slots"));
    m_list->setObjectName(QStringLiteral("clips"));
    // Without focus, the list leaves every key to the query line and its event filter.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_query);
    layout->addWidget(m_list);
    resize(520, 320);
    m_query->installEventFilter(this);
    // textEdited fires only for user edits, not for the clear() that PopUp calls.
    connect(m_query, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_picker.SetQuery(text.toStdString());
        Mirror();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Select(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Select(m_list->row(item));
        Choose();
    });
}

void SearchPopup::Select(int row)
{
    // The picker decides which row it accepts; the list then follows the picker's selection rather
    // than the row that was clicked.
    m_picker.Select(row);
    m_list->setCurrentRow(m_picker.Selected());
}

void SearchPopup::Choose()
{
    // Read before close(), because hiding runs hideEvent, which closes the picker and lets go of
    // its rows.
    const std::optional<PickerRow> row = m_picker.Chosen();
    // Closed first, so that the paste reaches the window that had the focus before.
    close();
    if (row)
        m_chosen(*row);
}

void SearchPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_list->clear();
    m_picker.Close();
#if defined(__GLIBC__)
    // The folded clips were freed in pieces the allocator would keep; give the pages back.
    malloc_trim(0);
#endif
}

void SearchPopup::PopUp(QPoint at)
{
    m_query->clear();
    // Mirrored before show(), so the list is already filled when the popup appears.
    Mirror();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // Clamped so the popup fits in the screen's free area: with an area of 0..1919, a width of
        // 520 and at.x of 1700, x becomes min(1700, 1400) = 1400. A point left of the area moves
        // to its left edge.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - height())));
    }
    move(at);
    // Not activated: a popup takes the keys by its grab and leaves the focus where it was, so that
    // the paste after Enter reaches the window the user was typing in.
    show();
    m_query->setFocus();
}

void SearchPopup::Mirror()
{
    m_list->clear();
    for (const PickerRow* row : m_picker.Rows())
        m_list->addItem(QString::fromStdString(row->label));
    // A negative selection means no row is selected, so the list keeps no current row after
    // clear().
    if (m_picker.Selected() >= 0)
        m_list->setCurrentRow(m_picker.Selected());
}

bool SearchPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_query || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
    // Returns true even when the action is unset, so these keys are always consumed and never
    // reach the line edit.
    const auto handOn = [this](const std::function<void()>& action) {
        if (action)
            action();
        return true;
    };
    // Delete with Ctrl held falls through to the line edit.
    if (key->key() == Qt::Key_Delete && !ctrl)
        return handOn(removeChosen);
    if (ctrl && key->key() == Qt::Key_P)
        return handOn(pinChosen);
    if (ctrl && key->key() == Qt::Key_E)
        return handOn(editChosen);
    switch (key->key()) {
    case Qt::Key_Up:
        m_picker.Up();
        m_list->setCurrentRow(m_picker.Selected());
        return true;
    case Qt::Key_Down:
        m_picker.Down();
        m_list->setCurrentRow(m_picker.Selected());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    // Every other key, including typed text, goes to the line edit as usual.
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace quillbox
