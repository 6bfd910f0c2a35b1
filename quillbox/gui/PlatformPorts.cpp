#include <quillbox/PlatformPorts.h>

#include <quillbox/HotkeyPort.h>
#include <quillbox/Hotkeys.h>
#include <quillbox/SlotStore.h>

namespace quillbox {

ClipboardOnPlatform::ClipboardOnPlatform(platform::Clipboard& clipboard, std::function<void()> changed)
    : m_clipboard(clipboard), m_changed(std::move(changed))
{}

std::optional<std::string> ClipboardOnPlatform::Text()
{
    // A clipboard whose owner has gone offers no format at all, so it reads as no text here.
    platform::ClipboardText text = m_clipboard.ReadText();
    if (!text.opened || !text.hasText)
        return std::nullopt;
    return std::move(text.text);
}

bool ClipboardOnPlatform::HasPasswordHint()
{
    const std::optional<std::string> hint = m_clipboard.ReadFormat(kPasswordHintType);
    return hint && *hint == kPasswordHintValue;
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
    if (id >= kFirstClipId && id < kFirstClipId + kMaxClips)
        return platform::FunctionKey(id - kFirstClipId + 1);
    if (id == kBackspaceId)
        return platform::HotkeyKey::Backspace;
    if (id >= kFirstSlotKeyId && id < kFirstSlotKeyId + kSlotCount)
        return platform::DigitKey(id - kFirstSlotKeyId);
    return std::nullopt;
}

bool HotkeysOnPlatform::Register(int id, unsigned modifiers)
{
    const std::optional<platform::HotkeyKey> key = KeyOf(id);
    if (!key)
        return false;
    unsigned platformModifiers = 0;
    if (modifiers & kModCtrl)
        platformModifiers |= platform::kHotkeyCtrl;
    if (modifiers & kModShift)
        platformModifiers |= platform::kHotkeyShift;
    if (modifiers & kModAlt)
        platformModifiers |= platform::kHotkeyAlt;
    return m_hotkeys.Register(id, platformModifiers, *key) == platform::GlobalHotkeys::Result::Ok;
}

void HotkeysOnPlatform::Unregister(int id)
{
    m_hotkeys.Unregister(id);
}

} // namespace quillbox
