/*
 * Pastes into the window that has focus by faking a Shift+Insert key press through the XTEST
 * extension on Qt's own X connection. The constructor looks up the keycodes it needs. It sets
 * m_connection only at the end, so Paste does nothing when any earlier step failed. Paste only
 * counts requests and starts the poll timer. Poll waits until no counted modifier key is down,
 * because a held Control or Alt would turn the faked keys into another shortcut. It then sends one
 * Shift+Insert per counted request, or drops them all once the wait reaches kGiveUpMs.
 */
#include <qtgui/X11Paste.h>

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace qtgui {

namespace {

constexpr xcb_keysym_t kKeysymShiftL = 0xffe1;
constexpr xcb_keysym_t kKeysymInsert = 0xff63;
constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;

// Shift, Control, Mod1 (Alt), Mod3, Mod4 (Super) and Mod5 (AltGr): the keys that change what a
// key means. Lock and the bit of NumLock do not count as held.
constexpr unsigned kHeldModifierBits = 0b1110'1101;

} // namespace

X11Paste::X11Paste()
{
    m_poll.setInterval(kPollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });

    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    if (xtest == nullptr || !xtest->present)
        return;

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    // Takes the first keycode that yields the keysym. The library returns a malloc'd list, which
    // is freed here, and a keysym that is on no key gives XCB_NO_SYMBOL.
    auto keycode = [symbols](xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const unsigned code = codes != nullptr ? codes[0] : XCB_NO_SYMBOL;
        std::free(codes);
        return code;
    };
    m_shift = keycode(kKeysymShiftL);
    m_insert = keycode(kKeysymInsert);
    const unsigned numLock = keycode(kKeysymNumLock);
    xcb_key_symbols_free(symbols);
    if (m_shift == XCB_NO_SYMBOL || m_insert == XCB_NO_SYMBOL)
        return;

    if (xcb_get_modifier_mapping_reply_t* map =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        // The mapping has eight rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier
        // slots each, and bit n of kHeldModifierBits decides row n. Row 1 (Lock) is therefore
        // skipped, as are empty slots and NumLock's keycode in whichever row it sits.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (((kHeldModifierBits >> modifier) & 1U) != 0 && code != XCB_NO_SYMBOL && code != numLock)
                    m_modifierKeycodes.push_back(code);
            }
        }
        std::free(map);
    }
    // Set even when the modifier query failed; then the list stays empty and no key ever counts as
    // held.
    m_connection = connection;
}

void X11Paste::Paste()
{
    if (m_connection == nullptr)
        return;
    ++m_pending;
    // Never at once: the clipboard was just set, and the event loop must run to serve it.
    if (!m_poll.isActive()) {
        m_waitedMs = 0;
        m_poll.start();
    }
}

bool X11Paste::ModifiersHeld() const
{
    // The reply is a 256-bit map of pressed keys, so keycode 50, for example, is bit 2 of byte 6.
    // A failed query counts as held, so Poll keeps waiting instead of pasting under unknown
    // modifiers.
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr);
    if (keymap == nullptr)
        return true;
    bool held = false;
    for (const unsigned code : m_modifierKeycodes)
        held = held || ((keymap->keys[code / 8] >> (code % 8)) & 1U) != 0;
    std::free(keymap);
    return held;
}

void X11Paste::Poll()
{
    if (ModifiersHeld()) {
        m_waitedMs += kPollMs;
        if (m_waitedMs >= kGiveUpMs) {
            m_pending = 0;
            m_poll.stop();
        }
        return;
    }
    m_poll.stop();
    for (; m_pending > 0; --m_pending)
        SendShiftInsert();
}

void X11Paste::SendShiftInsert()
{
    const auto send = [this](std::uint8_t type, unsigned keycode) {
        xcb_test_fake_input(m_connection, type, static_cast<std::uint8_t>(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
    };
    send(XCB_KEY_PRESS, m_shift);
    send(XCB_KEY_PRESS, m_insert);
    send(XCB_KEY_RELEASE, m_insert);
    send(XCB_KEY_RELEASE, m_shift);
    xcb_flush(m_connection);
}

} // namespace qtgui
