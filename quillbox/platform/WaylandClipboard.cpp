/*
 * Watches and sets the clipboard through a Wayland data-control device bound on the session's
 * seat. Device events announce offers and their MIME types, and a selection event adopts one offer
 * as the current clipboard and tells the monitor. ReadOffer then fetches that offer asynchronously
 * through a pipe, first the password-manager hint if one is offered and then the best text type,
 * and hands the result to a single callback. WriteText makes an own data source whose text is
 * served to readers from detached threads until the compositor cancels it. Everything but those
 * writing threads runs in the Qt event loop, where the session dispatches the events.
 */
#include <quillbox/WaylandClipboard.h>

#include <quillbox/WaylandSession.h>

#include "wlr-data-control-unstable-v1-client.h"

#include <QSocketNotifier>
#include <QString>

#include <text/Utf8.h>

#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace quillbox {

namespace {

// Requests and events have the same numbers in the wlr protocol and its successor.
constexpr std::uint32_t kCreateDataSource = ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE;
constexpr std::uint32_t kGetDataDevice = ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE;
constexpr std::uint32_t kSetSelection = ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION;
constexpr std::uint32_t kDeviceDestroy = ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY;
constexpr std::uint32_t kSourceOffer = ZWLR_DATA_CONTROL_SOURCE_V1_OFFER;
constexpr std::uint32_t kSourceDestroy = ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY;
constexpr std::uint32_t kReceive = ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE;
constexpr std::uint32_t kOfferDestroy = ZWLR_DATA_CONTROL_OFFER_V1_DESTROY;

// An owner that offers this type is asked for it before the text; an answer of exactly "secret"
// marks the clip as a password.
constexpr const char* kHintType = "x-kde-passwordManagerHint";
// The text types, preferred first; images and file lists never give text.
constexpr std::array<const char*, 5> kTextTypes = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                                                   "STRING"};
// What an owner sends is held to this, as on X11.
constexpr std::size_t kMaxAnswerBytes = std::size_t{256} << 20;

// Recovers the object from the user data that AddListener registered with each proxy.
WaylandClipboard* Self(void* data)
{
    return static_cast<WaylandClipboard*>(data);
}

wl_proxy* Proxy(void* object)
{
    return static_cast<wl_proxy*>(object);
}

const zwlr_data_control_offer_v1_listener kOfferListener{
    [](void* data, zwlr_data_control_offer_v1* offer, const char* type) {
        Self(data)->OnOfferType(Proxy(offer), type);
    }};

// The handlers stand in the order of the protocol's listener fields: data offer, selection,
// finished, primary selection.
const zwlr_data_control_device_v1_listener kDeviceListener{
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Self(data)->OnDataOffer(Proxy(offer));
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Self(data)->OnSelection(Proxy(offer));
    },
    [](void* data, zwlr_data_control_device_v1*) { Self(data)->OnFinished(); },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        Self(data)->OnPrimarySelection(Proxy(offer));
    }};

const zwlr_data_control_source_v1_listener kSourceListener{
    [](void* data, zwlr_data_control_source_v1* source, const char* type, std::int32_t fd) {
        Self(data)->OnSend(Proxy(source), type, fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) { Self(data)->OnCancelled(Proxy(source)); }};

// libwayland takes a listener as an array of function pointers, so the typed wlr tables are cast
// to that; they serve the successor protocol's proxies too.
void AddListener(wl_proxy* proxy, const void* listener, void* data)
{
    wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<void*>(listener)), data);
}

} // namespace

// Without a connection or a data-control manager no device is made, and the read and write calls
// below then return early or report nothing.
WaylandClipboard::WaylandClipboard(WaylandSession& session) : m_session(session)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] { Cancel(); });
    const DataControlProtocol* protocol = session.DataControl();
    if (!session.Connected() || protocol == nullptr)
        return;
    // A reader that closes its pipe early must not end the program while its text is written.
    std::signal(SIGPIPE, SIG_IGN);
    wl_proxy* manager = session.DataControlManager();
    // The device's interface comes from whichever protocol the session bound, so the same code
    // drives either one.
    m_device = wl_proxy_marshal_flags(manager, kGetDataDevice, protocol->device, wl_proxy_get_version(manager), 0,
                                      nullptr, session.Seat());
    AddListener(m_device, &kDeviceListener, this);
    // The first selection comes at once; take it before anyone asks.
    session.Roundtrip();
}

// Cancel comes first so that a pending read's pipe is closed; the flush pushes the destroy
// requests out before the session may go.
WaylandClipboard::~WaylandClipboard()
{
    Cancel();
    for (auto& [offer, types] : m_offers)
        DestroyOffer(offer);
    if (m_selection != nullptr)
        DestroyOffer(m_selection);
    if (m_source != nullptr)
        wl_proxy_marshal_flags(m_source, kSourceDestroy, nullptr, wl_proxy_get_version(m_source),
                               WL_MARSHAL_FLAG_DESTROY);
    if (m_device != nullptr)
        wl_proxy_marshal_flags(m_device, kDeviceDestroy, nullptr, wl_proxy_get_version(m_device),
                               WL_MARSHAL_FLAG_DESTROY);
    m_session.Flush();
}

void WaylandClipboard::DestroyOffer(wl_proxy* offer)
{
    wl_proxy_marshal_flags(offer, kOfferDestroy, nullptr, wl_proxy_get_version(offer), WL_MARSHAL_FLAG_DESTROY);
}

// A new offer starts with no types; its offer events add them before the selection event that may
// adopt it.
void WaylandClipboard::OnDataOffer(wl_proxy* offer)
{
    m_offers[offer];
    AddListener(offer, &kOfferListener, this);
}

// Types that arrive after the offer was adopted as the selection go to the selection's own list.
void WaylandClipboard::OnOfferType(wl_proxy* offer, const char* mimeType)
{
    if (const auto it = m_offers.find(offer); it != m_offers.end())
        it->second.emplace_back(mimeType);
    else if (offer == m_selection)
        m_selectionTypes.emplace_back(mimeType);
}

// A null offer means the clipboard is empty; m_selection then stays null and ReadOffer reports it
// as ownerless. The same offer sent twice is kept, not destroyed.
void WaylandClipboard::OnSelection(wl_proxy* offer)
{
    if (m_selection != nullptr && m_selection != offer)
        DestroyOffer(m_selection);
    m_selection = offer;
    m_selectionTypes.clear();
    if (const auto it = m_offers.find(offer); it != m_offers.end()) {
        m_selectionTypes = std::move(it->second);
        m_offers.erase(it);
    }
    // While the own source lives this is the compositor's echo of an own write, told already.
    if (m_source == nullptr)
        Notify();
}

// Primary-selection offers are not tracked: each is forgotten and destroyed at once; a null one
// means the primary is empty.
void WaylandClipboard::OnPrimarySelection(wl_proxy* offer)
{
    if (offer == nullptr)
        return;
    m_offers.erase(offer);
    DestroyOffer(offer);
}

// After this the device is gone: ReadText reports the clipboard as not opened, ReadOffer returns
// without a callback and WriteText fails.
void WaylandClipboard::OnFinished()
{
    Cancel();
    wl_proxy_marshal_flags(m_device, kDeviceDestroy, nullptr, wl_proxy_get_version(m_device), WL_MARSHAL_FLAG_DESTROY);
    m_device = nullptr;
}

void WaylandClipboard::OnSend(wl_proxy* source, const char* mimeType, int fd)
{
    (void)mimeType; // every offered type is the same UTF-8 text
    // A request for a source already replaced is closed unanswered, so its reader sees an empty
    // answer.
    if (source != m_source) {
        close(fd);
        return;
    }
    // Written beside the event loop, so that a reader that is slow, or is this program, cannot
    // hold it up.
    std::thread([fd, text = m_sourceText] {
        // The descriptor may arrive non-blocking; clearing that lets write wait for a slow reader
        // rather than stop at EAGAIN.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Any error but EINTR, or a write of nothing, ends the answer; the reader keeps what
            // was written so far.
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    }).detach();
}

// Sent when another client takes the clipboard; only the current source clears the own text, and
// every cancelled source is destroyed.
void WaylandClipboard::OnCancelled(wl_proxy* source)
{
    if (source == m_source) {
        m_source = nullptr;
        m_sourceText.clear();
    }
    wl_proxy_marshal_flags(source, kSourceDestroy, nullptr, wl_proxy_get_version(source), WL_MARSHAL_FLAG_DESTROY);
}

// Synchronous: only the own written text is known here; another owner's text is read with
// ReadOffer.
platform::ClipboardText WaylandClipboard::ReadText()
{
    platform::ClipboardText result;
    result.opened = m_device != nullptr;
    if (m_source != nullptr) {
        result.hasText = true;
        result.text = m_sourceText;
    }
    return result;
}

std::optional<std::string> WaylandClipboard::ReadFormat(const std::string& mimeType)
{
    if (m_source != nullptr &&
        std::find(std::begin(kTextTypes), std::end(kTextTypes), mimeType) != std::end(kTextTypes))
        return m_sourceText;
    return std::nullopt;
}

// One read at a time: Cancel drops an earlier pending callback without calling it. For types
// {"text/plain", "x-kde-passwordManagerHint"} m_textType becomes "text/plain" and the hint is read
// first; an offer with neither gives an empty ClipboardOffer.
void WaylandClipboard::ReadOffer(OfferReady ready)
{
    Cancel();
    if (m_device == nullptr)
        return;
    m_ready = std::move(ready);
    if (m_source != nullptr) {
        platform::ClipboardOffer offer;
        offer.text = m_sourceText;
        Finish(offer);
        return;
    }
    if (m_selection == nullptr) {
        platform::ClipboardOffer offer;
        offer.ownerless = true;
        Finish(offer);
        return;
    }
    const auto offered = [this](const char* type) {
        return std::find(m_selectionTypes.begin(), m_selectionTypes.end(), type) != m_selectionTypes.end();
    };
    m_textType.clear();
    for (const char* type : kTextTypes) {
        if (offered(type)) {
            m_textType = type;
            break;
        }
    }
    if (offered(kHintType)) {
        m_stage = Stage::Hint;
        if (!Receive(kHintType))
            Finish({});
        return;
    }
    if (m_textType.empty()) {
        Finish({});
        return;
    }
    m_stage = Stage::Text;
    if (!Receive(m_textType))
        Finish({});
}

// The read end is non-blocking so OnPipeReadable can drain it without stalling the event loop; on
// a failed pipe the caller finishes with an empty offer.
bool WaylandClipboard::Receive(const std::string& mimeType)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wl_proxy_marshal_flags(m_selection, kReceive, nullptr, wl_proxy_get_version(m_selection), 0, mimeType.c_str(),
                           fds[1]);
    m_session.Flush();
    // The compositor holds its own copy of the write end now.
    close(fds[1]);
    m_pipe = fds[0];
    m_answer.clear();
    m_pipeNotifier = std::make_unique<QSocketNotifier>(m_pipe, QSocketNotifier::Read);
    connect(m_pipeNotifier.get(), &QSocketNotifier::activated, this, [this] { OnPipeReadable(); });
    // If the owner sends nothing within kOfferBoundMs the timer cancels the read and the callback
    // is never called.
    m_bound.start(kOfferBoundMs);
    return true;
}

// Reads in 64 KiB pieces until the pipe would block, ends or fails. Crossing 256 MiB cancels the
// read with no callback; the end of data or any other error hands what was read to OnAnswer.
void WaylandClipboard::OnPipeReadable()
{
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(m_pipe, buffer.data(), buffer.size());
        if (n > 0) {
            if (m_answer.size() + static_cast<std::size_t>(n) > kMaxAnswerBytes) {
                Cancel();
                return;
            }
            m_answer.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // An owner that is slow but alive is waited for: the bound is for each piece.
            m_bound.start(kOfferBoundMs);
            return;
        }
        break; // end of the answer, or a broken pipe
    }
    m_pipeNotifier.reset();
    close(m_pipe);
    m_pipe = -1;
    m_bound.stop();
    OnAnswer();
}

void WaylandClipboard::OnAnswer()
{
    // A hint that is not "secret" leads to a second receive on the same selection for the chosen
    // text type.
    if (m_stage == Stage::Hint) {
        if (m_answer == "secret") {
            platform::ClipboardOffer offer;
            offer.passwordHint = true;
            Finish(offer);
            return;
        }
        m_stage = Stage::Text;
        if (m_textType.empty() || !Receive(m_textType))
            Finish({});
        return;
    }
    platform::ClipboardOffer offer;
    // STRING is Latin-1 by its type, and bytes that are not valid UTF-8 are taken as Latin-1 too:
    // byte 0xE9 becomes "é", two bytes in UTF-8.
    if (m_textType == "STRING" || !text::IsValidUtf8(m_answer))
        offer.text = QString::fromLatin1(m_answer.data(), static_cast<qsizetype>(m_answer.size())).toStdString();
    else
        offer.text = std::move(m_answer);
    Finish(offer);
}

void WaylandClipboard::Finish(const platform::ClipboardOffer& offer)
{
    // Moved out before Cancel, which clears m_ready; the callback may then start a new ReadOffer.
    const OfferReady ready = std::move(m_ready);
    Cancel();
    if (ready)
        ready(offer);
}

// Returns everything to idle; calling it when nothing is pending is harmless.
void WaylandClipboard::Cancel()
{
    m_bound.stop();
    m_pipeNotifier.reset();
    if (m_pipe >= 0)
        close(m_pipe);
    m_pipe = -1;
    m_stage = Stage::Idle;
    m_ready = nullptr;
    m_answer.clear();
}

// The source offers all five text types, since OnSend answers each with the same text.
bool WaylandClipboard::WriteText(const std::string& utf8)
{
    if (m_device == nullptr)
        return false;
    Cancel();
    const DataControlProtocol* protocol = m_session.DataControl();
    wl_proxy* manager = m_session.DataControlManager();
    wl_proxy* source =
        wl_proxy_marshal_flags(manager, kCreateDataSource, protocol->source, wl_proxy_get_version(manager), 0, nullptr);
    AddListener(source, &kSourceListener, this);
    for (const char* type : kTextTypes)
        wl_proxy_marshal_flags(source, kSourceOffer, nullptr, wl_proxy_get_version(source), 0, type);
    // The selection is set before the old source is destroyed; the compositor's echo of this
    // selection is not reported, because m_source is set by then, so Notify here tells the monitor
    // once.
    wl_proxy_marshal_flags(m_device, kSetSelection, nullptr, wl_proxy_get_version(m_device), 0, source);
    // The earlier own source is cancelled by the compositor; nothing is sent for it any more.
    if (m_source != nullptr)
        wl_proxy_marshal_flags(m_source, kSourceDestroy, nullptr, wl_proxy_get_version(m_source),
                               WL_MARSHAL_FLAG_DESTROY);
    m_source = source;
    m_sourceText = utf8;
    m_session.Flush();
    Notify();
    return true;
}

// Notifies at once so the caller reads the clipboard as it is now.
void WaylandClipboard::StartMonitoring(ChangeNotice notice)
{
    m_notice = std::move(notice);
    Notify();
}

void WaylandClipboard::StopMonitoring()
{
    Cancel();
    m_notice = nullptr;
}

void WaylandClipboard::Notify()
{
    if (m_notice) {
        // A copy, so that a notice may stop or restart monitoring.
        const ChangeNotice notice = m_notice;
        notice();
    }
}

} // namespace quillbox
