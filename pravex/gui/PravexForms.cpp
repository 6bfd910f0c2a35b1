/*
 * Provides a frameless loading splash and a family of modal message dialogs built on MessageForm.
 * TLoadingForm shows itself and then watches every application event until the first dialog
 * appears, at which point it hides. MessageForm lays out an icon, one label for each entry in
 * boldLines, and a row of buttons. Subclasses add their buttons in the constructor. Callers fill
 * the labels with SetLines and call Ask, which returns the result of the button pressed, or Cancel
 * if the dialog closed any other way.
 */
#include <pravex/PravexForms.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace pravex {

TLoadingForm::TLoadingForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LoadingForm"));
    setWindowTitle(QStringLiteral("loading"));
    setFixedSize(400, 21);
    auto* picture = new QLabel(QStringLiteral(" loading..."), this);
    picture->setGeometry(0, 0, 400, 21);
    QPalette p = picture->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    picture->setPalette(p);
    // Subtracting roughly half of the 400x21 size centres the strip on the primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(200, 10));
}

void TLoadingForm::ShowAndPaint()
{
    // The filter is installed on the whole application so the splash can hide as soon as any
    // dialog shows, and eventFilter removes it again. processEvents lets the paint through before
    // the caller's following work, while user input is held back.
    qApp->installEventFilter(this);
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TLoadingForm::eventFilter(QObject* watched, QEvent* event)
{
    // The first QDialog to show removes the splash, which would otherwise stay on top of it. The
    // base call still passes every event on.
    if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) {
        qApp->removeEventFilter(this);
        hide();
    }
    return QWidget::eventFilter(watched, event);
}

// The size of boldLines fixes how many labels the dialog has, and each entry says whether its line
// is bold. Plain text format keeps message content from being read as rich text.
MessageForm::MessageForm(const QString& objectName, const QString& caption, QStyle::StandardPixmap icon,
                         std::vector<bool> boldLines, Qt::Alignment alignment, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    iconLabel->setAlignment(Qt::AlignTop);
    top->addWidget(iconLabel);
    auto* text = new QVBoxLayout;
    for (std::size_t i = 0; i < boldLines.size(); ++i) {
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        line->setAlignment(alignment);
        line->setTextFormat(Qt::PlainText);
        if (boldLines[i]) {
            QFont f = line->font();
            f.setBold(true);
            line->setFont(f);
        }
        text->addWidget(line);
        m_lines.push_back(line);
    }
    top->addLayout(text, 1);
    outer->addLayout(top);
    m_buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    outer->addWidget(m_buttonRow);
    // With a fixed size constraint, the dialog follows the layout's size hint, so it fits whatever
    // text is set later.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Extra lines are dropped and extra labels are cleared, so a shorter list leaves no old text
// behind.
void MessageForm::SetLines(const std::vector<std::string>& lines)
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setText(i < lines.size() ? QString::fromStdString(lines[i]) : QString());
}

QPushButton* MessageForm::AddButton(const QString& objectName, const QString& text, DialogResult result)
{
    auto* button = new QPushButton(text, m_buttonRow);
    button->setObjectName(objectName);
    // The first button answers Enter.
    if (m_buttonRow->findChildren<QPushButton*>().size() == 1)
        button->setDefault(true);
    m_buttonRow->layout()->addWidget(button);
    // Every button closes the dialog through accept with its own result; Ask reads m_result, not
    // the value that exec returns.
    connect(button, &QPushButton::clicked, this, [this, result] { Finish(result); });
    return button;
}

void MessageForm::Finish(DialogResult result)
{
    m_result = result;
    accept();
}

DialogResult MessageForm::Ask()
{
    // Closing the window or pressing Escape rejects the dialog without calling Finish, so these
    // cases report Cancel. adjustSize runs before centring so that rect() reflects the new text.
    m_result = DialogResult::Cancel;
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    exec();
    return m_result;
}

TPortErrorForm::TPortErrorForm(QWidget* parent)
    : MessageForm(QStringLiteral("PortErrorForm"), QStringLiteral("Chyba!"), QStyle::SP_MessageBoxCritical,
                  {true, false, false}, Qt::AlignLeft | Qt::AlignVCenter, parent)
{
    RetryBt = AddButton(QStringLiteral("RetryBt"), QStringLiteral("Opakovat"), DialogResult::Retry);
    CancelBt = AddButton(QStringLiteral("CancelBt"), QStringLiteral("Storno"), DialogResult::Cancel);
    OkBt = AddButton(QStringLiteral("OkBt"), QStringLiteral("O.K."), DialogResult::Ok);
}

DialogResult TPortErrorForm::Ask(const PortErrorDialog& dialog)
{
    // The dialog's lines fill the three labels, the first of which is bold, and its flags decide
    // which buttons show.
    SetLines({dialog.Lines.begin(), dialog.Lines.end()});
    RetryBt->setVisible(dialog.ShowRetry);
    CancelBt->setVisible(dialog.ShowCancel);
    OkBt->setVisible(dialog.ShowOk);
    return MessageForm::Ask();
}

TFTimeOut::TFTimeOut(QWidget* parent)
    : MessageForm(QStringLiteral("FTimeOut"), QStringLiteral("Info"), QStyle::SP_MessageBoxInformation, {false, false},
                  Qt::AlignCenter, parent)
{
    AddButton(QStringLiteral("OkBt"), QStringLiteral("O.K."), DialogResult::Ok);
}

TInfoForm::TInfoForm(QWidget* parent)
    : MessageForm(QStringLiteral("InfoForm"), QStringLiteral("Info"), QStyle::SP_MessageBoxQuestion,
                  {false, false, true}, Qt::AlignLeft | Qt::AlignVCenter, parent)
{
    AddButton(QStringLiteral("YesBt"), QStringLiteral("Ano"), DialogResult::Yes);
    AddButton(QStringLiteral("NoBt"), QStringLiteral("Ne"), DialogResult::No);
    AddButton(QStringLiteral("CancelBt"), QStringLiteral("Storno"), DialogResult::Cancel);
}

TAnotherEnvForm::TAnotherEnvForm(QWidget* parent)
    : MessageForm(QStringLiteral("AnotherEnvForm"), QStringLiteral("Pozor!"), QStyle::SP_MessageBoxWarning,
                  {false, false, true}, Qt::AlignLeft | Qt::AlignVCenter, parent)
{
    AddButton(QStringLiteral("YesBt"), QStringLiteral("Ano"), DialogResult::Yes);
    AddButton(QStringLiteral("NoBt"), QStringLiteral("Ne"), DialogResult::No);
}

} // namespace pravex
