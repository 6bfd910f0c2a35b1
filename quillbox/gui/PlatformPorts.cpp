/*
 * Adapts the core's clipboard and hotkey ports to the platform layer. ClipboardOnPlatform passes
 * reads, writes and monitoring to a platform::Clipboard, and copies each platform offer into the
 * core's ClipboardOffer before handing it to the offer callback. HotkeysOnPlatform turns core
 * identifiers and modifier bits into platform keys and flags.
 */
#include <quillbox/PlatformPorts.h>

#include <quillbox/HotkeyPort.h>
#include <quillbox/Hotkeys.h>
#include <quillbox/SlotStore.h>

namespace quillbox {

ClipboardOnPlatform::ClipboardOnPlatform(platform::Clipboard& clipboard, std::function<void()> changed,
                                         std::function<void(const ClipboardOffer&)> offer)
    : m_clipboard(clipboard), m_changed(std::move(changed)), m_offer(std::move(offer))
{}

void ClipboardOnPlatform::RequestOffer()
{
    // The offer arrives through a callback, so RequestOffer returns before m_offer runs; the
    // callback captures this, so the port must outlive any pending read.
    m_clipboard.ReadOffer([this](const platform::ClipboardOffer& offer) {
        m_offer(ClipboardOffer{offer.text, offer.passwordHint, offer.ownerless});
    });
}

bool ClipboardOnPlatform::SetText(std::string_view text)
{
    return m_clipboard.WriteText(std::string(text));
}

void ClipboardOnPlatform::Join()
{
    m_clipboard.StartMonitoring(m_changed);
}

void ClipboardOnPlatform::Leave()
{
    m_clipboard.StopMonitoring();
}

std::optional<platform::HotkeyKey> HotkeysOnPlatform::KeyOf(int id)
{
    // Ranges are tried in order and the first match wins: kFirstClipId + 2 gives FunctionKey(3),
    // and kFirstSlotKeyId gives DigitKey(0).
    if (id >= kFirstClipId && id < kFirstClipId + kMaxClips)
        return platform::FunctionKey(id - kFirstClipId + 1);
    if (id == kBackspaceId)
        return platform::HotkeyKey::Backspace;
    if (id == kSpaceId)
        return platform::HotkeyKey::Space;
    if (id >= kFirstSlotKeyId && id < kFirstSlotKeyId + kSlotCount)
        return platform::DigitKey(id - kFirstSlotKeyId);
    return std::nullopt;
}

bool HotkeysOnPlatform::Register(int id, unsigned modifiers)
{
    const std::optional<platform::HotkeyKey> key = KeyOf(id);
    if (!key)
        return false;
    // Only the three core modifier bits are translated; any other bit in modifiers is dropped.
    unsigned platformModifiers = 0;
    if (modifiers & kModCtrl)
        platformModifiers |= platform::kHotkeyCtrl;
    if (modifiers & kModShift)
        platformModifiers |= platform::kHotkeyShift;
    if (modifiers & kModAlt)
        platformModifiers |= platform::kHotkeyAlt;
    // Returns false for an identifier without a key and for any platform result other than Ok.
    return m_hotkeys.Register(id, platformModifiers, *key) == platform::GlobalHotkeys::Result::Ok;
}

void HotkeysOnPlatform::Unregister(int id)
{
    m_hotkeys.Unregister(id);
}

} // namespace quillbox
