/*
 * A modal dialog edits one clip's text: a caption label, a text area without line wrapping, and
 * Save and Cancel buttons. Save, the platform's save keys and Ctrl+Return accept the dialog, and
 * the caller reads Text() once it ends.
 */
#include <quillbox/ClipEditor.h>

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillbox {

ClipEditor::ClipEditor(const QString& what, const QString& text, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("clipEditor"));
    setWindowTitle(QStringLiteral("Edit Clip"));
    auto* label = new QLabel(what, this);
    m_text->setObjectName(QStringLiteral("clipText"));
    m_text->setPlainText(text);
    // Long lines scroll sideways instead of wrapping, so each line shows as it is stored.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Return makes a new line in the text, so saving has keys of its own.
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Save), QKeySequence(Qt::CTRL | Qt::Key_Return)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(480, 260);
    // The dialog opens with focus in the text and the cursor after its last character.
    m_text->setFocus();
    m_text->moveCursor(QTextCursor::End);
}

QString ClipEditor::Text() const
{
    return m_text->toPlainText();
}

} // namespace quillbox
