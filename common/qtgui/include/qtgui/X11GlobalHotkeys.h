#pragma once

#include <platform/GlobalHotkeys.h>

#include <QAbstractNativeEventFilter>

#include <map>
#include <memory>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace qtgui {

/// System-wide hotkeys on X11: passive key grabs on the root window through Qt's xcb connection,
/// one for each state of NumLock and CapsLock so that the keys work with either on. Events come
/// through Qt's native event filter. Under another platform (offscreen, Wayland without XWayland)
/// every Register() answers Failed. Needs a QGuiApplication.
class X11GlobalHotkeys final : public platform::GlobalHotkeys, private QAbstractNativeEventFilter
{
public:
    X11GlobalHotkeys();
    ~X11GlobalHotkeys() override;
    X11GlobalHotkeys(const X11GlobalHotkeys&) = delete;
    X11GlobalHotkeys& operator=(const X11GlobalHotkeys&) = delete;

    /// True when an X server is there to grab keys on.
    bool Available() const { return m_connection != nullptr; }

    Result Register(int id, unsigned modifiers, platform::HotkeyKey key) override;
    void Unregister(int id) override;
    void SetActivated(Activated activated) override { m_activated = std::move(activated); }

private:
    struct Grab
    {
        unsigned keycode = 0;
        unsigned modifiers = 0; ///< X modifier mask without NumLock and CapsLock
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    std::vector<unsigned> LockVariants() const;
    void Ungrab(const Grab& grab);

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    _XCBKeySymbols* m_symbols = nullptr; // xcb_key_symbols_t
    unsigned m_numLockMask = 0;
    std::map<int, Grab> m_grabs;
    std::map<unsigned, int> m_pressed; ///< keycode pressed under one of our grabs, its id, awaiting release
    Activated m_activated;
};

} // namespace qtgui
