#include <quillbox/WaylandPaste.h>

#include <quillbox/WaylandSession.h>

#include "virtual-keyboard-unstable-v1-client.h"

#include <QTimer>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace quillbox {

namespace {

// evdev key numbers, as the protocol takes them (XKB key codes less 8).
constexpr std::uint32_t kKeyLeftShift = 42;
constexpr std::uint32_t kKeyInsert = 110;
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;
// Long enough for the compositor to have made the new text the selection before the keys arrive.
constexpr int kPasteDelayMs = 50;

std::uint32_t NowMs()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

WaylandPaste::WaylandPaste(WaylandSession& session) : m_session(session) {}

WaylandPaste::~WaylandPaste()
{
    if (m_keyboard != nullptr) {
        zwp_virtual_keyboard_v1_destroy(reinterpret_cast<zwp_virtual_keyboard_v1*>(m_keyboard));
        m_session.Flush();
    }
}

bool WaylandPaste::Available() const
{
    return m_session.Connected() && m_session.VirtualKeyboardManager() != nullptr && !m_failed;
}

bool WaylandPaste::CanPaste()
{
    return Available() && (m_keyboard != nullptr || MakeKeyboard());
}

void WaylandPaste::Paste()
{
    if (!CanPaste())
        return;
    QTimer::singleShot(kPasteDelayMs, this, [this] { TypeShiftInsert(); });
}

bool WaylandPaste::MakeKeyboard()
{
    // A keymap of the ordinary US layout: only Shift and Insert are ever typed, and their key
    // numbers are fixed by it whatever the user's own layout is.
    using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
    using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;
    Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    Keymap keymap(context ? xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr,
                  &xkb_keymap_unref);
    if (!keymap) {
        std::cerr << "quillbox: no keyboard map for the virtual keyboard; pasting is left to the user" << std::endl;
        m_failed = true;
        return false;
    }
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    m_shiftMask = shift == XKB_MOD_INVALID ? 0 : (1u << shift);
    std::unique_ptr<char, decltype(&std::free)> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                     &std::free);
    const std::size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("quillbox-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text.get(), size) != static_cast<ssize_t>(size)) {
        if (fd >= 0)
            close(fd);
        m_failed = true;
        return false;
    }
    auto* manager = reinterpret_cast<zwp_virtual_keyboard_manager_v1*>(m_session.VirtualKeyboardManager());
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, m_session.Seat());
    zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapFormatXkbV1, fd, static_cast<std::uint32_t>(size));
    close(fd);
    m_keyboard = reinterpret_cast<wl_proxy*>(keyboard);
    // A compositor that refuses the keyboard ends the connection; find out now rather than at the keys.
    if (!m_session.Roundtrip()) {
        std::cerr << "quillbox: the compositor refused a virtual keyboard; pasting is left to the user" << std::endl;
        m_keyboard = nullptr;
        m_failed = true;
        return false;
    }
    return true;
}

void WaylandPaste::TypeShiftInsert()
{
    if (m_keyboard == nullptr)
        return;
    auto* keyboard = reinterpret_cast<zwp_virtual_keyboard_v1*>(m_keyboard);
    const std::uint32_t time = NowMs();
    // Shift+Insert, the key the X11 paste types too.
    zwp_virtual_keyboard_v1_key(keyboard, time, kKeyLeftShift, kPressed);
    zwp_virtual_keyboard_v1_modifiers(keyboard, m_shiftMask, 0, 0, 0);
    zwp_virtual_keyboard_v1_key(keyboard, time + 1, kKeyInsert, kPressed);
    zwp_virtual_keyboard_v1_key(keyboard, time + 2, kKeyInsert, kReleased);
    zwp_virtual_keyboard_v1_key(keyboard, time + 3, kKeyLeftShift, kReleased);
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    m_session.Flush();
}

} // namespace quillbox
