/*
 * Grabs key combinations on the X root window through Qt's xcb connection and reports each by id
 * when its key is released. Register turns the key into a keycode and grabs it once per Caps Lock
 * and NumLock combination, keeping the grab in m_grabs only if every variant succeeded; Unregister
 * and the destructor release the same variants. The native event filter records a matching press
 * in m_pressed by keycode, and the matching release queues the m_activated callback. Without an
 * X11 connection nothing is grabbed and Register fails.
 */
#include <qtgui/X11GlobalHotkeys.h>

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace qtgui {

namespace {

constexpr xcb_keysym_t kKeysymF1 = 0xffbe;
constexpr xcb_keysym_t kKeysymBackSpace = 0xff08;
constexpr xcb_keysym_t kKeysymSpace = 0x20;
constexpr xcb_keysym_t kKeysymDigit0 = 0x30;
constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;
// The X protocol's BadAccess error code, which the server returns when another client already
// holds the grab.
constexpr std::uint8_t kBadAccess = 10;

// Relies on F1 to F12, and the digits from Digit0, being consecutive in HotkeyKey as their keysyms
// are: F3 gives F1's keysym plus 2; any key past F12 that is neither Backspace nor Space is taken
// as a digit.
xcb_keysym_t KeysymOf(platform::HotkeyKey key)
{
    const int index = static_cast<int>(key);
    if (key <= platform::HotkeyKey::F12)
        return kKeysymF1 + static_cast<xcb_keysym_t>(index - static_cast<int>(platform::HotkeyKey::F1));
    if (key == platform::HotkeyKey::Backspace)
        return kKeysymBackSpace;
    if (key == platform::HotkeyKey::Space)
        return kKeysymSpace;
    return kKeysymDigit0 + static_cast<xcb_keysym_t>(index - static_cast<int>(platform::HotkeyKey::Digit0));
}

unsigned XModifiers(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & platform::kHotkeyCtrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & platform::kHotkeyShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & platform::kHotkeyAlt)
        mask |= XCB_MOD_MASK_1;
    return mask;
}

/// The first keycode that gives the keysym, or 0.
xcb_keycode_t KeycodeOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // The list from xcb ends in XCB_NO_SYMBOL and is the caller's to free; a null list also gives
    // XCB_NO_SYMBOL.
    const xcb_keycode_t code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    return code;
}

/// The modifier bit NumLock sits on in the server's modifier map (Mod2 on most keyboards), or 0.
unsigned NumLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols)
{
    const xcb_keycode_t numLock = KeycodeOf(symbols, kKeysymNumLock);
    if (numLock == XCB_NO_SYMBOL)
        return 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply == nullptr)
        return 0;
    unsigned mask = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    // The reply holds eight rows (Shift, Lock, Control, Mod1 to Mod5) of this many keycodes each;
    // NumLock found in row 4 gives 1 << 4, the Mod2 bit.
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == numLock)
                mask = 1U << modifier;
        }
    }
    std::free(reply);
    return mask;
}

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys()
{
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    m_connection = x11->connection();
    // Grabs go on the root window of the connection's first screen, and nativeEventFilter accepts
    // key events only for that window.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_numLockMask = NumLockMask(m_connection, m_symbols);
    qApp->installNativeEventFilter(this);
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    if (m_connection == nullptr)
        return;
    for (const auto& [id, grab] : m_grabs)
        Ungrab(grab);
    xcb_flush(m_connection);
    if (qApp != nullptr)
        qApp->removeNativeEventFilter(this);
    xcb_key_symbols_free(m_symbols);
}

// A grab matches only the exact modifier state, so the key is grabbed again with Caps Lock,
// NumLock and both added; with NumLock on no modifier, two variants remain.
std::vector<unsigned> X11GlobalHotkeys::LockVariants() const
{
    std::vector<unsigned> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask != 0) {
        variants.push_back(m_numLockMask);
        variants.push_back(m_numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

void X11GlobalHotkeys::Ungrab(const Grab& grab)
{
    for (const unsigned variant : LockVariants())
        xcb_ungrab_key(m_connection, static_cast<xcb_keycode_t>(grab.keycode), m_root,
                       static_cast<std::uint16_t>(grab.modifiers | variant));
}

platform::GlobalHotkeys::Result X11GlobalHotkeys::Register(int id, unsigned modifiers, platform::HotkeyKey key)
{
    Unregister(id);
    if (m_connection == nullptr)
        return Result::Failed;
    const xcb_keycode_t keycode = KeycodeOf(m_symbols, KeysymOf(key));
    if (keycode == XCB_NO_SYMBOL)
        return Result::Failed;
    const Grab grab{keycode, XModifiers(modifiers)};

    // Every variant is asked for before any answer is awaited: one round trip, not four.
    std::vector<xcb_void_cookie_t> cookies;
    for (const unsigned variant : LockVariants())
        cookies.push_back(xcb_grab_key_checked(m_connection, 0, m_root,
                                               static_cast<std::uint16_t>(grab.modifiers | variant), keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    Result result = Result::Ok;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            // The first error sets the result; a later error other than BadAccess turns it to
            // Failed, so Failed outranks Taken: Taken, then a BadValue, ends as Failed.
            if (result == Result::Ok || error->error_code != kBadAccess)
                result = error->error_code == kBadAccess ? Result::Taken : Result::Failed;
            std::free(error);
        }
    }
    if (result != Result::Ok) {
        // Half a key (working only with NumLock off, say) would be worse than none.
        Ungrab(grab);
        xcb_flush(m_connection);
        return result;
    }
    m_grabs[id] = grab;
    return Result::Ok;
}

void X11GlobalHotkeys::Unregister(int id)
{
    const auto found = m_grabs.find(id);
    if (found == m_grabs.end())
        return;
    Ungrab(found->second);
    xcb_flush(m_connection);
    m_grabs.erase(found);
}

bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before the type is
    // compared.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != m_root)
        return false;

    if (type == XCB_KEY_PRESS) {
        // Lock bits are dropped and only Ctrl, Shift and Alt are kept, so Ctrl+F1 pressed with
        // NumLock on compares equal to the registered Ctrl mask.
        const unsigned state = key->state & ~(XCB_MOD_MASK_LOCK | m_numLockMask) &
                               (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1);
        for (const auto& [id, grab] : m_grabs) {
            if (grab.keycode == key->detail && grab.modifiers == state) {
                m_pressed[key->detail] = id;
                // Returning true keeps Qt from handling the press; the id fires only on release.
                return true;
            }
        }
        return false;
    }

    // The release is matched by keycode alone: the modifiers may already be up by then (a typing
    // tool lets go of them before the key).
    const auto pressed = m_pressed.find(key->detail);
    if (pressed == m_pressed.end())
        return false;
    const int id = pressed->second;
    m_pressed.erase(pressed);
    // An id unregistered between press and release does not fire.
    if (m_activated && m_grabs.count(id) != 0) {
        // Later, from the event loop: the handler may open a menu with a loop of its own.
        QMetaObject::invokeMethod(
            qApp, [activated = m_activated, id] { activated(id); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace qtgui
