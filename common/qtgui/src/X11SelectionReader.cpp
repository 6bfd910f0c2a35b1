/*
 * Reads the CLIPBOARD selection on X11 without blocking, to learn what its owner offers. Read asks
 * the server for the owner, then drives a chain of ConvertSelection requests through m_stage:
 * TARGETS, then the password-manager hint if offered, then the best text target. Handle dispatches
 * each answering event to OnTargets, OnHint or OnTextArrived. Large texts arrive as INCR
 * increments gathered from property events. Events come from a private X connection watched by a
 * QSocketNotifier. A single-shot timer bounds each wait and cancels the read when it fires. Finish
 * passes the offer to the stored callback, while Cancel and Fail drop the callback without calling
 * it.
 */
#include <qtgui/X11SelectionReader.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <text/Utf8.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace qtgui {

namespace {

constexpr std::array<const char*, 13> kAtomNames = {"CLIPBOARD",
                                                    "TARGETS",
                                                    "INCR",
                                                    "x-kde-passwordManagerHint",
                                                    "UTF8_STRING",
                                                    "text/plain;charset=utf-8",
                                                    "STRING",
                                                    "TEXT",
                                                    "text/plain",
                                                    "_QTGUI_SELECTION_0",
                                                    "_QTGUI_SELECTION_1",
                                                    "_QTGUI_SELECTION_2",
                                                    "_QTGUI_SELECTION_3"};

// Up to 64 MB in one property read; larger texts come in increments anyway.
constexpr std::uint32_t kMaxPropertyWords = 16u << 20;
// A live owner may send increments for as long as it likes; what it sends is held to this.
constexpr std::size_t kMaxIncrementBytes = std::size_t{256} << 20;

// STRING data is Latin-1, so each byte becomes one code point re-encoded as UTF-8; byte 0xE9, for
// instance, becomes the two bytes 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

} // namespace

X11SelectionReader::X11SelectionReader()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // A connection of its own, opened from DISPLAY, so that its events are read here by OnReadable
    // rather than by Qt's own event handling.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    // All intern requests go out before any reply is awaited, so the thirteen atoms cost one round
    // trip; a failed reply leaves that atom as XCB_ATOM_NONE.
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i)
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        m_atoms[i] = reply != nullptr ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
        std::free(reply);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_window = xcb_generate_id(connection);
    // The answers are written as properties of this window; their arrival in increments is told
    // by property events.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
    m_connection = connection;

    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] { Cancel(); });
}

X11SelectionReader::~X11SelectionReader()
{
    // The notifier goes first, while the descriptor it watches still belongs to an open
    // connection.
    m_notifier.reset();
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

void X11SelectionReader::Read(platform::Clipboard::OfferReady ready, int boundMs)
{
    // Only one read runs at a time: an earlier one still in progress is dropped here and its
    // callback is never called.
    Cancel();
    if (m_connection == nullptr)
        return;
    // The server answers this itself; no other program is involved yet.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_atoms[kClipboard]), nullptr);
    const bool ownerless = owner == nullptr || owner->owner == XCB_NONE;
    std::free(owner);
    m_ready = std::move(ready);
    if (ownerless) {
        platform::ClipboardOffer offer;
        offer.ownerless = true;
        Finish(offer);
        return;
    }
    // Each read writes to a property of its own, so that a late answer to a dropped read is
    // told apart.
    m_property = m_atoms[kProperty0 + m_nextProperty];
    m_nextProperty = (m_nextProperty + 1) % 4;
    m_boundMs = boundMs;
    m_stage = Stage::Targets;
    Ask(m_atoms[kTargets]);
}

void X11SelectionReader::Cancel()
{
    m_bound.stop();
    m_stage = Stage::Idle;
    m_ready = nullptr;
    m_text.clear();
}

void X11SelectionReader::Ask(std::uint32_t target)
{
    // Each answer has the bound to come: an owner that is slow but alive is waited for.
    m_bound.start(m_boundMs);
    m_asked = target;
    xcb_convert_selection(m_connection, m_window, m_atoms[kClipboard], target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    // Replies read meanwhile may have queued events that the socket will not signal again.
    QMetaObject::invokeMethod(
        this, [this] { OnReadable(); }, Qt::QueuedConnection);
}

void X11SelectionReader::OnReadable()
{
    if (m_connection == nullptr)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        Handle(event);
        std::free(event);
    }
}

void X11SelectionReader::Handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    // The top bit marks events that another client sent with SendEvent, which is how a selection
    // owner delivers SelectionNotify; masking it lets those events match.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_NOTIFY) {
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(raw);
        // During Increments the data comes only through property events, so a SelectionNotify then
        // is stray.
        if (notify->requestor != m_window || notify->target != m_asked || m_stage == Stage::Idle ||
            m_stage == Stage::Increments)
            return;
        if (notify->property == XCB_NONE) {
            // The owner refused the target.
            if (m_stage == Stage::Hint)
                OnHint();
            else if (m_stage == Stage::Targets || m_stage == Stage::Text)
                Finish({});
            return;
        }
        if (notify->property != m_property)
            return;
        if (m_stage == Stage::Targets)
            OnTargets();
        else if (m_stage == Stage::Hint)
            OnHint();
        else if (m_stage == Stage::Text)
            OnTextArrived();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(raw);
        // Only a new value on this read's property counts. The deletions made by TakeProperty
        // raise property events too, but with state Delete.
        if (m_stage != Stage::Increments || notify->window != m_window || notify->atom != m_property ||
            notify->state != XCB_PROPERTY_NEW_VALUE)
            return;
        std::string chunk;
        std::uint32_t chunkType = 0;
        if (!TakeProperty(chunk, chunkType)) {
            Fail();
            return;
        }
        if (chunk.empty()) {
            platform::ClipboardOffer offer;
            offer.text = m_textType == m_atoms[kString] || !text::IsValidUtf8(m_text) ? Latin1ToUtf8(m_text) : m_text;
            Finish(offer);
            return;
        }
        // The first increment's type decides the encoding of the whole transfer, as checked once
        // the empty closing chunk arrives.
        if (m_textType == XCB_ATOM_NONE)
            m_textType = chunkType;
        if (m_text.size() + chunk.size() > kMaxIncrementBytes) {
            Fail();
            return;
        }
        m_text += chunk;
        // The next increment has the bound to come, not the whole transfer.
        m_bound.start(m_boundMs);
    }
}

bool X11SelectionReader::TakeProperty(std::string& bytes, std::uint32_t& type)
{
    // delete = 1 removes the property once it is read, and during INCR that removal is what asks
    // the owner for the next increment. At most kMaxPropertyWords 32-bit units are read from
    // offset 0.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords),
        nullptr);
    if (reply == nullptr)
        return false;
    const int length = xcb_get_property_value_length(reply);
    // Data left unread (bytes_after > 0) makes the call return false, although bytes and type are
    // still filled in.
    const bool complete = reply->bytes_after == 0;
    type = reply->type;
    bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length));
    std::free(reply);
    // Queued for the same reason as in Ask: this blocking round trip may have taken events off the
    // socket.
    QMetaObject::invokeMethod(
        this, [this] { OnReadable(); }, Qt::QueuedConnection);
    return complete;
}

void X11SelectionReader::OnTargets()
{
    std::string bytes;
    std::uint32_t type = 0;
    if (!TakeProperty(bytes, type) || type != XCB_ATOM_ATOM) {
        Finish({});
        return;
    }
    bool hint = false;
    m_textTarget = XCB_ATOM_NONE;
    // The preferred text target first; other targets (images, file lists) never give text.
    const std::array<Atom, 5> preference = {kUtf8String, kTextPlainUtf8, kString, kText, kTextPlain};
    std::size_t best = preference.size();
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t atom = 0;
        std::memcpy(&atom, bytes.data() + i, 4);
        if (atom == XCB_ATOM_NONE)
            continue;
        if (atom == m_atoms[kHint])
            hint = true;
        // Only preferences earlier than the current best are tried, so a better target replaces a
        // worse one and never the reverse. For [STRING, UTF8_STRING], STRING sets best to 2, then
        // UTF8_STRING sets it to 0.
        for (std::size_t p = 0; p < best; ++p) {
            if (atom == m_atoms[preference[p]]) {
                best = p;
                break;
            }
        }
    }
    if (best < preference.size())
        m_textTarget = m_atoms[preference[best]];
    // The hint is asked for before the text, so a marked password is reported without its text
    // ever being fetched.
    if (hint) {
        m_stage = Stage::Hint;
        Ask(m_atoms[kHint]);
    } else if (m_textTarget != XCB_ATOM_NONE) {
        m_stage = Stage::Text;
        Ask(m_textTarget);
    } else {
        Finish({});
    }
}

void X11SelectionReader::OnHint()
{
    std::string bytes;
    std::uint32_t type = 0;
    if (TakeProperty(bytes, type) && bytes == "secret") {
        platform::ClipboardOffer offer;
        offer.passwordHint = true;
        Finish(offer);
    } else if (m_textTarget != XCB_ATOM_NONE) {
        m_stage = Stage::Text;
        Ask(m_textTarget);
    } else {
        Finish({});
    }
}

void X11SelectionReader::OnTextArrived()
{
    std::string bytes;
    std::uint32_t type = 0;
    if (!TakeProperty(bytes, type)) {
        Fail();
        return;
    }
    if (type == m_atoms[kIncr]) {
        // Deleting the property (done by the read) asks the owner for the first increment.
        m_stage = Stage::Increments;
        m_text.clear();
        m_textType = XCB_ATOM_NONE;
        m_bound.start(m_boundMs);
        return;
    }
    platform::ClipboardOffer offer;
    // STRING is Latin-1; the others are UTF-8 where they are valid as such.
    offer.text = type == m_atoms[kString] || !text::IsValidUtf8(bytes) ? Latin1ToUtf8(bytes) : bytes;
    Finish(offer);
}

void X11SelectionReader::Finish(const platform::ClipboardOffer& offer)
{
    // The callback is moved out before Cancel clears state. A callback that starts a new Read
    // therefore finds an idle reader, and the new read's callback is not cleared afterwards.
    const platform::Clipboard::OfferReady ready = std::move(m_ready);
    Cancel();
    if (ready)
        ready(offer);
}

void X11SelectionReader::Fail()
{
    Cancel();
}

} // namespace qtgui
