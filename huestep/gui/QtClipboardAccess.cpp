/*
 * Connects ClipboardAccess to Qt's system clipboard. It reads the clipboard's plain text as UTF-32
 * and writes UTF-8 text back.
 */
#include <huestep/QtClipboardAccess.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace huestep {

ClipboardText QtClipboardAccess::ReadText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard object, a default ClipboardText is returned and opened is not set.
    if (clipboard == nullptr)
        return {};
    ClipboardText result;
    result.opened = true;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // If the clipboard holds no text, opened stays true, hasText is false and no text is taken.
    result.hasText = data != nullptr && data->hasText();
    if (result.hasText)
        result.text = data->text().toStdU32String();
    return result;
}

bool QtClipboardAccess::WriteText(const std::string& utf8)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    // setText replaces every format on the clipboard, as emptying it first would.
    clipboard->setText(QString::fromStdString(utf8), QClipboard::Clipboard);
    return true;
}

} // namespace huestep
