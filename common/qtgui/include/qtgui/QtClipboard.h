#pragma once

#include <platform/Clipboard.h>

#include <QObject>

namespace qtgui {

/// The system clipboard (QClipboard, the "clipboard" selection) with the notice contract of
/// platform::Clipboard. Needs a QGuiApplication.
class QtClipboard final : public QObject, public platform::Clipboard
{
    Q_OBJECT

public:
    explicit QtClipboard(QObject* parent = nullptr);

    platform::ClipboardText ReadText() override;
    std::optional<std::string> ReadFormat(const std::string& mimeType) override;
    bool WriteText(const std::string& utf8) override;
    void StartMonitoring(ChangeNotice notice) override;
    void StopMonitoring() override;
    bool IsMonitoring() const override { return static_cast<bool>(m_notice); }

private:
    void OnDataChanged();
    void Notify();

    ChangeNotice m_notice;
    bool m_writing = false;
};

} // namespace qtgui
