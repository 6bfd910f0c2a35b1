#pragma once

#include <functional>

namespace platform {

/// Modifier bits of a system-wide key combination.
enum HotkeyModifier : unsigned {
    kHotkeyCtrl = 1,
    kHotkeyShift = 2,
    kHotkeyAlt = 4,
};

/// The keys a program may grab system-wide (only those the programs use so far).
enum class HotkeyKey {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Backspace,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9, ///< main keyboard
    Space,
};

/// F1 to F12 for n = 1 to 12.
constexpr HotkeyKey FunctionKey(int n)
{
    return static_cast<HotkeyKey>(static_cast<int>(HotkeyKey::F1) + n - 1);
}

/// The digit keys 0 to 9 of the main keyboard.
constexpr HotkeyKey DigitKey(int digit)
{
    return static_cast<HotkeyKey>(static_cast<int>(HotkeyKey::Digit0) + digit);
}

/// Key combinations grabbed for the whole desktop, whichever window has the focus. Each has an
/// identifier chosen by the program, reported back when the combination is used.
///
/// The X11 implementation is qtgui::X11GlobalHotkeys; a Windows one would sit on RegisterHotKey.
class GlobalHotkeys
{
public:
    enum class Result {
        Ok,     ///< grabbed
        Taken,  ///< another program owns the combination
        Failed, ///< no key of that kind, no display, or any other refusal
    };
    using Activated = std::function<void(int id)>;

    virtual ~GlobalHotkeys() = default;

    /// Grabs the combination under `id`, replacing what `id` held before.
    virtual Result Register(int id, unsigned modifiers, HotkeyKey key) = 0;
    /// Releases `id`; harmless when it holds nothing.
    virtual void Unregister(int id) = 0;
    /// Called with the identifier each time a grabbed combination is used (on the program's thread).
    virtual void SetActivated(Activated activated) = 0;
};

} // namespace platform
