#pragma once

namespace quillbox {

/// Modifier bits of a key combination.
enum Modifier : unsigned {
    kModCtrl = 1,
    kModShift = 2,
    kModAlt = 4,
};

/// System-wide hotkeys. An identifier is the key's virtual-key code: 112 to 123 for F1 to F12,
/// 8 for Backspace, 48 to 57 for the digits 0 to 9 of the main keyboard.
class HotkeyPort
{
public:
    virtual ~HotkeyPort() = default;

    /// Grabs the combination; false when it cannot be had (another program owns it).
    virtual bool Register(int id, unsigned modifiers) = 0;
    /// Releases the identifier; harmless when it is not registered.
    virtual void Unregister(int id) = 0;
};

} // namespace quillbox
