/*
 * Builds the huestep dialog's controls in dialog units and passes every command to
 * HuestepController. Each command first copies the four boxes into the controller (ReadBoxes),
 * runs the controller's method, then writes the controller's boxes back (ShowBoxes), so the
 * controller never touches a widget. The stay-on-top flag lives in the controller's state, and
 * ApplyStayOnTop makes the window's flags match it. Buttons, the right-click menu, Esc and the
 * close box all end up in the one Command switch.
 */
#include <huestep/HuestepDialog.h>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace huestep {

namespace {

QString ToQString(const std::u32string& text)
{
    return QString::fromStdU32String(text);
}

// QLineEdit::setText clears the selection and the undo history and moves the cursor to the end, so
// a box whose text is unchanged is left alone to keep what the user was doing in it.
void SetIfChanged(QLineEdit* box, const std::u32string& text)
{
    const QString value = ToQString(text);
    if (box->text() != value)
        box->setText(value);
}

} // namespace

HuestepDialog::HuestepDialog(HuestepController& controller, QWidget* parent) : QDialog(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("IDD_D1"));
    setWindowTitle(QStringLiteral("Huestep"));
    // Modal frame with system menu and minimise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    // The units come from the 8-point font just set, and every Rect call below depends on them.
    m_units = qtgui::DialogUnits(dialogFont);

    // Created in the template's order, which is also the tab order.
    m_textBox = AddEdit(kTextBox, "textEdit", m_units.Rect(3, 40, 222, 14));
    AddButton(kColor1, "color1Button", QStringLiteral("Color 1"), m_units.Rect(3, 3, 56, 15));
    AddButton(kColor2, "color2Button", QStringLiteral("Color 2"), m_units.Rect(3, 20, 56, 15));
    AddButton(kReload, "reloadButton", QStringLiteral("Reload"), m_units.Rect(64, 57, 56, 15));
    AddButton(kDumpHtml, "dumpButton", QStringLiteral("Dump HTML"), m_units.Rect(169, 57, 56, 15));
    AddButton(kQuit, "quitButton", QStringLiteral("QUIT"), m_units.Rect(191, 3, 34, 15));
    AddButton(kClear, "clearButton", QStringLiteral("Clear"), m_units.Rect(3, 57, 56, 15));
    AddButton(kSwapColors, "swapButton", QStringLiteral("Swap colors"), m_units.Rect(124, 3, 56, 15));
    m_color1Box = AddEdit(kColor1Box, "color1Edit", m_units.Rect(64, 4, 56, 13));
    m_color2Box = AddEdit(kColor2Box, "color2Edit", m_units.Rect(64, 21, 56, 13));
    m_symmetrical = new QCheckBox(QStringLiteral("Symmetrical output"), this);
    m_symmetrical->setObjectName(QStringLiteral("symmetricalCheck"));
    m_symmetrical->setProperty("controlId", int(kSymmetrical));
    m_symmetrical->setGeometry(m_units.Rect(126, 23, 74, 12));

    // Chains the tab order through the direct children in the order they were created, so the
    // creation order above decides it, starting with the text box.
    QWidget* previous = nullptr;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (previous != nullptr)
            setTabOrder(previous, child);
        previous = child;
    }
    // The dialog is 229 by 75 dialog units and cannot be resized.
    setFixedSize(m_units.Rect(0, 0, 229, 75).size());

    // Start fills the state and boxes from the options and the clipboard; only after that are the
    // boxes shown, the text selected and the stay-on-top flag applied.
    m_controller.Start();
    ShowBoxes();
    SelectAllText();
    ApplyStayOnTop();
    m_textBox->setFocus();
}

QPushButton* HuestepDialog::AddButton(int id, const char* name, const QString& caption, QRect rect)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setProperty("controlId", id);
    button->setGeometry(rect);
    // No default button: Enter in the text box does nothing, as in the template.
    button->setAutoDefault(false);
    // Each button carries its own control id into Command, the single path for every command.
    connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    return button;
}

QLineEdit* HuestepDialog::AddEdit(int id, const char* name, QRect rect)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setProperty("controlId", id);
    box->setGeometry(rect);
    return box;
}

void HuestepDialog::ReadBoxes()
{
    m_controller.boxes.color1Text = m_color1Box->text().toStdU32String();
    m_controller.boxes.color2Text = m_color2Box->text().toStdU32String();
    m_controller.boxes.text = m_textBox->text().toStdU32String();
    m_controller.boxes.symmetrical = m_symmetrical->isChecked();
}

void HuestepDialog::ShowBoxes()
{
    SetIfChanged(m_color1Box, m_controller.boxes.color1Text);
    SetIfChanged(m_color2Box, m_controller.boxes.color2Text);
    SetIfChanged(m_textBox, m_controller.boxes.text);
    m_symmetrical->setChecked(m_controller.boxes.symmetrical);
}

void HuestepDialog::SelectAllText()
{
    m_textBox->selectAll();
}

void HuestepDialog::Command(int id)
{
    // The boxes are read before every command, so the controller works on what the user has typed.
    ReadBoxes();
    switch (id) {
    case kColor1:
        m_controller.Color1Click();
        update();
        break;
    case kColor2:
        m_controller.Color2Click();
        update();
        break;
    case kSwapColors:
        m_controller.SwapColorsClick();
        break;
    case kDumpHtml:
        m_controller.DumpHtmlClick();
        break;
    // Reload shows the boxes itself and returns, so that it can then select the whole reloaded
    // text.
    case kReload:
        m_controller.ReloadClick();
        ShowBoxes();
        SelectAllText();
        return;
    case kClear:
        m_controller.ClearClick();
        ShowBoxes();
        m_textBox->setFocus();
        return;
    // Quit and cancel skip ShowBoxes: QuitClick writes the flags and the dialog ends at once.
    case kQuit:
    case kCancel:
        m_controller.QuitClick();
        QDialog::done(QDialog::Rejected);
        return;
    // The controller only flips the flag; ApplyStayOnTop then makes the window match it.
    case kStayOnTop:
        m_controller.StayOnTopClick();
        ApplyStayOnTop();
        break;
    case kValidHtml:
        m_controller.ValidHtmlClick();
        break;
    case kAbout:
        m_controller.AboutClick();
        break;
    default:
        return;
    }
    ShowBoxes();
}

void HuestepDialog::reject()
{
    // Esc and the close box arrive here, and going through kCancel stores the flags before the
    // dialog closes.
    Command(kCancel);
}

void HuestepDialog::ApplyStayOnTop()
{
    const bool onTop = m_controller.state.stayOnTop;
    // If the window already matches, nothing is done; otherwise XOR flips only the stay-on-top
    // bit.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const Qt::WindowFlags flags = windowFlags() ^ Qt::WindowStaysOnTopHint;
    // During construction the window does not exist yet, so setWindowFlags is enough.
    if (windowHandle() == nullptr) {
        setWindowFlags(flags);
        return;
    }
    // Changing the flags of the created window keeps it mapped, in place and (under exec())
    // modal; setWindowFlags() would hide and re-create it.
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    show();
}

void HuestepDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus, as in any dialog; in the other controls it
    // does nothing, since the dialog has no default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Masking off the keypad modifier lets keypad Enter count like Return; Enter with Shift, Ctrl
    // or Alt goes on to QDialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The event is accepted even when no enabled button has the focus, so QDialog never
        // handles a plain Enter.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button != nullptr && button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HuestepDialog::mousePressEvent(QMouseEvent* event)
{
    // Only the dialog's own surface: a right click that a control passed on does not count.
    if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
        ShowContextMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void HuestepDialog::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("IDM_MENU1"));
    QAction* stayOnTop = menu.addAction(QStringLiteral("Stay on top"));
    stayOnTop->setCheckable(true);
    stayOnTop->setChecked(m_controller.state.stayOnTop);
    stayOnTop->setData(int(kStayOnTop));
    QAction* validHtml = menu.addAction(QStringLiteral("Valid HTML"));
    validHtml->setCheckable(true);
    validHtml->setChecked(m_controller.state.validHtml);
    validHtml->setData(int(kValidHtml));
    menu.addSeparator();
    menu.addAction(QStringLiteral("About"))->setData(int(kAbout));
    // exec returns null when the menu is dismissed; otherwise the action's data is its command id.
    // The check marks only show the state; the controller does the flipping.
    if (QAction* chosen = menu.exec(globalPos))
        Command(chosen->data().toInt());
}

} // namespace huestep
