#pragma once

#include <platform/Clipboard.h>

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_proxy;

namespace quillbox {

class WaylandSession;

/// The clipboard of a Wayland seat through the data-control protocol, as a clipboard manager sees
/// it: every selection is told, whichever program has the focus, and the clipboard can be set
/// without a window. Keeps the contract of platform::Clipboard: a notice at StartMonitoring, one per
/// change and one for each own write, before WriteText returns (the compositor's echo of an own
/// write is passed over). ReadOffer asks for text types only, reads the password-manager hint first,
/// and waits at most kOfferBoundMs for each answer, on pipes watched by the event loop. Available()
/// is false when the compositor offers no data-control protocol.
class WaylandClipboard final : public QObject, public platform::Clipboard
{
public:
    explicit WaylandClipboard(WaylandSession& session);
    ~WaylandClipboard() override;

    bool Available() const { return m_device != nullptr; }

    /// Answered from what is known at once: the own text, or nothing for another program's offer
    /// (a synchronous read could wait on that program without bound).
    platform::ClipboardText ReadText() override;
    std::optional<std::string> ReadFormat(const std::string& mimeType) override;
    void ReadOffer(OfferReady ready) override;
    bool WriteText(const std::string& utf8) override;
    void StartMonitoring(ChangeNotice notice) override;
    void StopMonitoring() override;
    bool IsMonitoring() const override { return static_cast<bool>(m_notice); }

    // Protocol events (called from the listeners).
    void OnDataOffer(wl_proxy* offer);
    void OnOfferType(wl_proxy* offer, const char* mimeType);
    void OnSelection(wl_proxy* offer);
    void OnPrimarySelection(wl_proxy* offer);
    void OnFinished();
    void OnSend(wl_proxy* source, const char* mimeType, int fd);
    void OnCancelled(wl_proxy* source);

private:
    enum class Stage { Idle, Hint, Text };

    void Notify();
    void Cancel();
    /// Asks the current offer for `mimeType` on a fresh pipe; false when no pipe could be made.
    bool Receive(const std::string& mimeType);
    void OnPipeReadable();
    void OnAnswer();
    void Finish(const platform::ClipboardOffer& offer);
    void DestroyOffer(wl_proxy* offer);

    WaylandSession& m_session;
    wl_proxy* m_device = nullptr;
    /// Offers introduced and not yet made the selection, with their types.
    std::map<wl_proxy*, std::vector<std::string>> m_offers;
    wl_proxy* m_selection = nullptr;
    std::vector<std::string> m_selectionTypes;
    /// The own source while it is the selection (or about to be), and its text.
    wl_proxy* m_source = nullptr;
    std::string m_sourceText;
    ChangeNotice m_notice;

    // The read under way.
    Stage m_stage = Stage::Idle;
    OfferReady m_ready;
    int m_pipe = -1;
    std::unique_ptr<QSocketNotifier> m_pipeNotifier;
    std::string m_answer;
    std::string m_textType;
    QTimer m_bound;
};

} // namespace quillbox
