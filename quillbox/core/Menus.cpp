/*
 * Builds the menu trees the tray and the hotkey popup show, as MenuItem values taken from the
 * state of a SlotStore and Hotkeys. Command numbers tie each item back to an action: slots and
 * modifier choices add their index to a base command, clip items carry the clip id itself, and
 * removal items add the id to kCmdRemoveClipBase. MenuText and ClipLine turn clip bytes into one
 * short printable line, reading the bytes as CP1250 when the clip is not valid UTF-8.
 */
#include <quillbox/Menus.h>
#include <quillbox/Options.h>

#include <text/Cp1250.h>
#include <text/Utf8.h>

#include <algorithm>
#include <cstdio>

namespace quillbox {

namespace {

MenuItem Item(std::string text, int command, bool checked = false, bool greyed = false)
{
    MenuItem item;
    item.text = std::move(text);
    item.command = command;
    item.checked = checked;
    item.greyed = greyed;
    return item;
}

MenuItem Separator()
{
    MenuItem item;
    item.kind = MenuItem::Kind::Separator;
    return item;
}

MenuItem Submenu(std::string text, Menu items)
{
    MenuItem item;
    item.kind = MenuItem::Kind::Submenu;
    item.text = std::move(text);
    item.items = std::move(items);
    return item;
}

std::string FieldOfThree(int k)
{
    // Left-justifies k in three columns, so 1 becomes "1  " and 12 becomes "12 ", which keeps the
    // clip text lined up after one- and two-digit key numbers.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%-3.0d", k);
    return buffer;
}

/// The slots with the current one greyed and those holding clips checked.
Menu SlotItems(const SlotStore& store, const char* title, int firstCommand)
{
    // The title item does nothing, and each slot item has command firstCommand + slot, so slot 3
    // under kCmdFirstOpenSlot gives kCmdFirstOpenSlot + 3.
    Menu menu{Item(title, kCmdNothing), Separator()};
    for (int slot = 0; slot < kSlotCount; ++slot)
        menu.push_back(Item(SlotName(slot), firstCommand + slot, store.slotHasClips(slot), slot == store.currentSlot));
    return menu;
}

/// " (taken: F1, F5)" after a choice some of whose keys another program owns.
std::string UnavailableMark(const std::vector<int>& ids)
{
    if (ids.empty())
        return "";
    std::string mark = " (taken: ";
    for (std::size_t i = 0; i < ids.size(); ++i)
        mark += (i == 0 ? "" : ", ") + KeyName(ids[i]);
    return mark + ")";
}

Menu ChoiceItems(const Hotkeys& keys, bool slotKeys)
{
    const bool on = slotKeys ? keys.slotkeysOn : keys.hotkeysOn;
    const int active = slotKeys ? keys.activeSlotkey : keys.activeHotkey;
    Menu menu;
    if (slotKeys)
        menu.push_back(Item(on ? "Disable Slotkeys" : "Enable Slotkeys", kCmdToggleSlotkeys));
    else
        menu.push_back(Item(on ? "Disable Hotkeys" : "Enable Hotkeys", kCmdToggleHotkeys));
    menu.push_back(Separator());
    // Choices are numbered from 1, so choice 1 maps to the first choice command, and only the
    // active choice is checked.
    for (int choice = 1; choice <= static_cast<int>(ModifierChoices.size()); ++choice) {
        const std::string text =
            ChoiceName(choice) + (slotKeys ? "+x" : "+Fxx") + UnavailableMark(keys.UnavailableKeys(choice, slotKeys));
        menu.push_back(
            Item(text, (slotKeys ? kCmdFirstSlotkeyChoice : kCmdFirstHotkeyChoice) + choice - 1, choice == active));
    }
    return menu;
}

} // namespace

std::string MenuText(std::string_view text, std::size_t maxChars)
{
    std::u32string shown;
    // A character takes at most four bytes and a line break two: no more is ever shown.
    const std::u32string chars = text::DecodeUtf8(text.substr(0, std::min(text.size(), 4 * maxChars + 4)));
    // Output stops at maxChars characters; tabs and line breaks become visible arrows so the item
    // stays on one line, and other C0 controls and DEL become the replacement character.
    for (std::size_t i = 0; i < chars.size() && shown.size() < maxChars; ++i) {
        const char32_t c = chars[i];
        if (c == U'\r' || c == U'\n') {
            // CR LF is one line break.
            if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
                ++i;
            shown += U'↵';
        } else if (c == U'\t') {
            shown += U'→';
        } else if (c < 0x20 || c == 0x7F) {
            shown += text::kReplacementCharacter;
        } else {
            shown += c;
        }
    }
    return text::EncodeUtf8(shown);
}

std::string ClipLine(std::string_view bytes, std::size_t maxChars)
{
    // This is the same byte bound MenuText uses, so the conversion never handles more bytes than
    // could be shown.
    const std::string_view head = bytes.substr(0, std::min(bytes.size(), 4 * maxChars + 4));
    // Whether the clip is CP1250 is a question about all of it; only its head is converted.
    return MenuText(text::IsValidUtf8(bytes) ? std::string(head) : text::Cp1250ToUtf8(head), maxChars);
}

std::string SlotName(int slot)
{
    return "Slot " + std::to_string(slot);
}

std::optional<Menu> TrayClipMenu(const SlotStore& store, const Hotkeys& keys)
{
    // With no clips there is no menu at all.
    if (store.clipCount() == 0)
        return std::nullopt;
    Menu remove{Item("Remove All", kCmdRemoveAll), Separator()};
    Menu clips;
    const std::string modifier = ChoiceName(keys.activeHotkey);
    // Clips are numbered from 1 and turned into ids by ClipId, and the marked clip is checked in
    // both the remove list and the clip list.
    for (int k = 1; k <= store.clipCount(); ++k) {
        const int id = ClipId(k);
        const bool marked = id == store.markedClip();
        remove.push_back(Item(ClipLine(store.Clip(id)), kCmdRemoveClipBase + id, marked));
        const std::string prefix = modifier + "+F" + FieldOfThree(k) + " ";
        // MenuText runs again over the prefixed line, so the prefix and the clip together are cut
        // to MenuText's default length.
        clips.push_back(Item(MenuText(prefix + ClipLine(store.Clip(id))), id, marked));
    }
    Menu menu{Item(SlotName(store.currentSlot), kCmdNothing), Separator(), Submenu("Remove ...", std::move(remove)),
              Separator()};
    menu.insert(menu.end(), clips.begin(), clips.end());
    return menu;
}

Menu MainMenu(const SlotStore& store, const Hotkeys& keys)
{
    Menu menu{Item("About Quillbox", kCmdAbout),
              Separator(),
              Submenu("SlotKeys ...", ChoiceItems(keys, true)),
              Submenu("HotKeys ...", ChoiceItems(keys, false)),
              Separator(),
              Submenu("Open ...", SlotItems(store, "Open", kCmdFirstOpenSlot))};
    // Save is offered only when there is at least one clip.
    if (store.clipCount() >= 1)
        menu.push_back(Submenu("Save in ...", SlotItems(store, "Save", kCmdFirstSaveSlot)));
    menu.push_back(Item("Search Clips ...", kCmdSearch));
    menu.push_back(Separator());
    menu.push_back(Item(store.watching() ? "Disable New Clips" : "Enable New Clips", kCmdToggleNewClips));
    menu.push_back(store.capturePaused() ? Item("Resume capture", kCmdResumeCapture)
                                         : Item("Pause capture for 5 minutes", kCmdPauseCapture));
    MenuItem ignore = Item("Ignore the window that copied last", kCmdIgnoreLastCopier);
    // Greyed when no copier has been seen or the last one is already ignored.
    ignore.greyed = store.LastCopier().empty() || store.IsIgnored(store.LastCopier());
    menu.push_back(ignore);
    menu.push_back(Item("Paste also sets PRIMARY (Shift+Insert)", kCmdTogglePrimary, store.primaryOnPaste));
    menu.push_back(Separator());
    menu.push_back(Item("Close Quillbox", kCmdClose));
    return menu;
}

std::optional<Menu> HotkeyClipMenu(const SlotStore& store)
{
    if (store.clipCount() == 0)
        return std::nullopt;
    Menu menu{Item("Dismiss menu", kCmdNothing), Separator()};
    for (int k = 1; k <= store.clipCount(); ++k) {
        const int id = ClipId(k);
        // These items show only "F" and k, with no modifier or column padding, and each item's
        // command is the clip id.
        menu.push_back(
            Item(MenuText("F" + std::to_string(k) + " - " + ClipLine(store.Clip(id))), id, id == store.markedClip()));
    }
    return menu;
}

} // namespace quillbox
