#include <qtgui/QtClipboard.h>

#include <qtgui/X11SelectionReader.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qtgui {

QtClipboard::QtClipboard(QObject* parent) : QObject(parent), m_reader(std::make_unique<X11SelectionReader>())
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &QtClipboard::OnDataChanged);
    if (!m_reader->Available())
        m_reader.reset();
}

QtClipboard::~QtClipboard() = default;

void QtClipboard::ReadOffer(OfferReady ready)
{
    if (m_reader) {
        m_reader->Read(std::move(ready), kOfferBoundMs);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    platform::ClipboardOffer offer;
    offer.ownerless = data == nullptr || data->formats().isEmpty();
    if (data != nullptr) {
        offer.passwordHint = data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
        // Not QMimeData::hasText(), which also says yes to a list of files.
        if (!offer.passwordHint && (data->hasFormat(QStringLiteral("text/plain")) ||
                                    data->hasFormat(QStringLiteral("text/plain;charset=utf-8"))))
            offer.text = data->text().toStdString();
    }
    ready(offer);
}

platform::ClipboardText QtClipboard::ReadText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return {};
    platform::ClipboardText result;
    result.opened = true;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    result.hasText = data != nullptr && data->hasText();
    if (result.hasText)
        result.text = data->text().toStdString();
    return result;
}

std::optional<std::string> QtClipboard::ReadFormat(const std::string& mimeType)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const QString type = QString::fromStdString(mimeType);
    if (data == nullptr || !data->hasFormat(type))
        return std::nullopt;
    return data->data(type).toStdString();
}

bool QtClipboard::WriteText(const std::string& utf8)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    // Some platforms report an own write at once, inside setText(), others not at all. Swallow
    // theirs and send exactly one notice after the write, when the new text can be read back.
    if (m_reader)
        m_reader->Cancel();
    m_writing = true;
    // setText replaces every format on the clipboard, as emptying it first would.
    clipboard->setText(QString::fromStdString(utf8), QClipboard::Clipboard);
    m_writing = false;
    Notify();
    return true;
}

void QtClipboard::StartMonitoring(ChangeNotice notice)
{
    m_notice = std::move(notice);
    Notify();
}

void QtClipboard::StopMonitoring()
{
    if (m_reader)
        m_reader->Cancel();
    m_notice = nullptr;
}

void QtClipboard::OnDataChanged()
{
    if (!m_writing)
        Notify();
}

void QtClipboard::Notify()
{
    if (m_notice) {
        // A copy, so that a notice may stop or restart monitoring.
        const ChangeNotice notice = m_notice;
        notice();
    }
}

} // namespace qtgui
