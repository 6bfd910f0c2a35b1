/*
 * Registers two groups of global keys through a HotkeyPort under one modifier combination and
 * remembers which combinations the port refused. HotkeyIds covers the clip keys plus Backspace and
 * Space, and SlotKeyIds covers one key per slot. Register keeps m_unavailable current,
 * UnavailableKeys filters that set for one choice, and TakeUnavailableNotice reports each refused
 * combination once by recording it in m_told.
 */
#include <quillbox/Hotkeys.h>
#include <quillbox/Options.h>
#include <quillbox/SlotStore.h>

namespace quillbox {

namespace {

std::vector<int> HotkeyIds()
{
    std::vector<int> ids;
    for (int id = kFirstClipId; id < kFirstClipId + kMaxClips; ++id)
        ids.push_back(id);
    ids.push_back(kBackspaceId);
    ids.push_back(kSpaceId);
    return ids;
}

std::vector<int> SlotKeyIds()
{
    std::vector<int> ids;
    for (int id = kFirstSlotKeyId; id < kFirstSlotKeyId + kSlotCount; ++id)
        ids.push_back(id);
    return ids;
}

// A modifier mask that matches no entry in ModifierChoices gives an empty name, so ComboText then
// starts with a bare "+".
std::string ModifierText(unsigned modifiers)
{
    for (const auto& choice : ModifierChoices) {
        if (choice.modifiers == modifiers)
            return choice.name;
    }
    return "";
}

} // namespace

std::string KeyName(int id)
{
    if (id == kBackspaceId)
        return "Backspace";
    if (id == kSpaceId)
        return "Space";
    // Clip ids count from F1: kFirstClipId maps to "F1" and kFirstClipId + 2 to "F3".
    if (id >= kFirstClipId && id < kFirstClipId + kMaxClips)
        return "F" + std::to_string(id - kFirstClipId + 1);
    if (id >= kFirstSlotKeyId && id < kFirstSlotKeyId + kSlotCount)
        return std::to_string(id - kFirstSlotKeyId);
    return "";
}

std::string ComboText(KeyCombo combo)
{
    return ModifierText(combo.modifiers) + "+" + KeyName(combo.id);
}

Hotkeys::Hotkeys(HotkeyPort& port) : m_port(port) {}

void Hotkeys::Register(int id, unsigned modifiers)
{
    // A later successful registration of the same combination drops it from m_unavailable, so a
    // key the other program has let go stops being listed as taken.
    const KeyCombo combo{modifiers, id};
    if (m_port.Register(id, modifiers))
        m_unavailable.erase(combo);
    else
        m_unavailable.insert(combo);
}

void Hotkeys::RegisterHotkeys(int choice)
{
    for (const int id : HotkeyIds())
        Register(id, ChoiceModifiers(choice));
    hotkeysOn = true;
}

void Hotkeys::UnregisterHotkeys()
{
    for (const int id : HotkeyIds())
        m_port.Unregister(id);
    hotkeysOn = false;
}

void Hotkeys::RegisterSlotKeys(int choice)
{
    for (const int id : SlotKeyIds())
        Register(id, ChoiceModifiers(choice));
    slotkeysOn = true;
}

void Hotkeys::UnregisterSlotKeys()
{
    for (const int id : SlotKeyIds())
        m_port.Unregister(id);
    slotkeysOn = false;
}

std::vector<int> Hotkeys::UnavailableKeys(int choice, bool slotKeys) const
{
    std::vector<int> ids;
    for (const int id : slotKeys ? SlotKeyIds() : HotkeyIds()) {
        if (m_unavailable.count(KeyCombo{ChoiceModifiers(choice), id}) != 0)
            ids.push_back(id);
    }
    return ids;
}

std::optional<std::string> Hotkeys::TakeUnavailableNotice()
{
    std::string list;
    for (const KeyCombo& combo : m_unavailable) {
        // A combination already in m_told is skipped, so each refused key appears in at most one
        // notice even while it stays refused; with nothing new the result is empty.
        if (!m_told.insert(combo).second)
            continue;
        if (!list.empty())
            list += ", ";
        list += ComboText(combo);
    }
    if (list.empty())
        return std::nullopt;
    return "These keys are already taken by another program and do nothing in Quillbox: " + list + ".";
}

} // namespace quillbox
