#pragma once

#include <platform/Clipboard.h>

#include <QObject>

#include <memory>

namespace qtgui {

class X11SelectionReader;

/// The system clipboard (QClipboard, the "clipboard" selection) with the notice contract of
/// platform::Clipboard. Needs a QGuiApplication.
class QtClipboard final : public QObject, public platform::Clipboard
{
    Q_OBJECT

public:
    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    platform::ClipboardText ReadText() override;
    std::optional<std::string> ReadFormat(const std::string& mimeType) override;
    /// On X11 read on a connection of its own and never waiting; elsewhere through Qt at once.
    void ReadOffer(OfferReady ready) override;
    bool WriteText(const std::string& utf8) override;
    void StartMonitoring(ChangeNotice notice) override;
    void StopMonitoring() override;
    bool IsMonitoring() const override { return static_cast<bool>(m_notice); }

private:
    void OnDataChanged();
    void Notify();

    ChangeNotice m_notice;
    bool m_writing = false;
    std::unique_ptr<X11SelectionReader> m_reader;
};

} // namespace qtgui
