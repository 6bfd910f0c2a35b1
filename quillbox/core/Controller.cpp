/*
 * Connects the clip store, the hotkey registrations and the search picker to the options file and
 * to commands from menus, hotkeys, the picker and other processes. Start applies the saved options
 * and initialises the store last. Shutdown closes the store, then writes the options, then
 * releases the keys. Commands become store calls and return a WindowAction for the window layer to
 * carry out. Picker rows are matched again to a clip position by FindRowClip, since captures and
 * removals move clips while the picker is open.
 */
#include <quillbox/Controller.h>

namespace quillbox {

namespace {

/// The choice to switch keys on with: the one made, or Ctrl+Shift while none was.
int ChoiceOrDefault(int choice)
{
    // Valid choices run from 1 to the number of ModifierChoices; 0 or anything above falls back to
    // kDefaultChoice.
    return choice >= 1 && choice <= static_cast<int>(ModifierChoices.size()) ? choice : kDefaultChoice;
}

} // namespace

Controller::Controller(ClipboardPort& clipboard, DesktopPort& desktop, HotkeyPort& hotkeys, ClipFolder& folder)
    : store(clipboard, desktop, folder), keys(hotkeys), m_folder(folder)
{}

// Key choices are copied even when their keys stay off, so a later toggle reuses them. InitStore
// runs after every store field has been set from the options.
void Controller::Start()
{
    const Options options = ReadOptions(m_folder);
    keys.activeHotkey = options.activeHotkey;
    keys.activeSlotkey = options.activeSlotkey;
    if (options.hotkeysOn)
        keys.RegisterHotkeys(options.activeHotkey);
    if (options.slotkeysOn)
        keys.RegisterSlotKeys(options.activeSlotkey);
    store.currentSlot = options.currentSlot;
    store.newClipsMask = options.newClipsMask;
    store.SetPins(options.pins);
    store.ignoredClasses = options.ignoredClasses;
    store.primaryOnPaste = options.primaryOnPaste;
    store.InitStore();
}

void Controller::Shutdown()
{
    store.CloseStore();
    // The flags are written before the keys are released, so the file keeps what the user chose.
    WriteOptions(m_folder, CurrentOptions());
    if (keys.hotkeysOn)
        keys.UnregisterHotkeys();
    if (keys.slotkeysOn)
        keys.UnregisterSlotKeys();
}

// Reads back the same fields Start applies, so a field added to Options needs a line in both.
Options Controller::CurrentOptions() const
{
    Options options;
    options.hotkeysOn = keys.hotkeysOn;
    options.newClipsMask = store.newClipsMask;
    options.activeHotkey = keys.activeHotkey;
    options.slotkeysOn = keys.slotkeysOn;
    options.activeSlotkey = keys.activeSlotkey;
    options.currentSlot = store.currentSlot;
    options.pins = store.Pins();
    options.ignoredClasses = store.ignoredClasses;
    options.primaryOnPaste = store.primaryOnPaste;
    return options;
}

// Choosing the current set does nothing. Any other choice registers the new keys whether or not
// hotkeys were on, and releases the old ones only if they were.
void Controller::ChooseHotkey(int choice)
{
    if (choice == keys.activeHotkey)
        return;
    if (keys.hotkeysOn)
        keys.UnregisterHotkeys();
    keys.RegisterHotkeys(choice);
    keys.activeHotkey = choice;
}

void Controller::ChooseSlotkey(int choice)
{
    if (choice == keys.activeSlotkey)
        return;
    if (keys.slotkeysOn)
        keys.UnregisterSlotKeys();
    keys.RegisterSlotKeys(choice);
    keys.activeSlotkey = choice;
}

// Fixed commands are checked first, then ranges of ids, and the first matching range wins. For
// example, kCmdFirstHotkeyChoice + 2 selects choice 3. PauseCapture is only asked of the window
// while capture is not already paused.
WindowAction Controller::OnCommand(int command)
{
    if (command == kCmdAbout)
        return WindowAction::ShowAbout;
    if (command == kCmdClose)
        return WindowAction::Close;
    if (command == kCmdSearch) {
        picker.Open(store);
        return WindowAction::ShowSearchPicker;
    }
    if (command == kCmdPauseCapture)
        return store.capturePaused() ? WindowAction::None : WindowAction::PauseCapture;
    if (command == kCmdToggleNewClips) {
        store.ToggleNewClips();
    } else if (command == kCmdResumeCapture) {
        store.ResumeCapture();
    } else if (command == kCmdIgnoreLastCopier) {
        store.IgnoreLastCopier();
    } else if (command == kCmdTogglePrimary) {
        store.primaryOnPaste = !store.primaryOnPaste;
    } else if (command == kCmdToggleHotkeys) {
        if (keys.hotkeysOn) {
            keys.UnregisterHotkeys();
        } else {
            keys.activeHotkey = ChoiceOrDefault(keys.activeHotkey);
            keys.RegisterHotkeys(keys.activeHotkey);
        }
    } else if (command == kCmdToggleSlotkeys) {
        if (keys.slotkeysOn) {
            keys.UnregisterSlotKeys();
        } else {
            keys.activeSlotkey = ChoiceOrDefault(keys.activeSlotkey);
            keys.RegisterSlotKeys(keys.activeSlotkey);
        }
    } else if (command == kCmdRemoveAll) {
        store.RemoveAllClips();
    } else if (command >= kFirstClipId && command < kFirstClipId + kMaxClips) {
        store.PutClip(command);
    } else if (command >= kCmdFirstHotkeyChoice && command < kCmdFirstHotkeyChoice + 5) {
        ChooseHotkey(command - kCmdFirstHotkeyChoice + 1);
    } else if (command >= kCmdFirstSlotkeyChoice && command < kCmdFirstSlotkeyChoice + 5) {
        ChooseSlotkey(command - kCmdFirstSlotkeyChoice + 1);
    } else if (command >= kCmdFirstSaveSlot && command < kCmdFirstSaveSlot + kSlotCount) {
        store.SaveClipsToSlot(command - kCmdFirstSaveSlot);
    } else if (command >= kCmdFirstOpenSlot && command < kCmdFirstOpenSlot + kSlotCount) {
        store.SwitchSlot(command - kCmdFirstOpenSlot);
    } else if (command >= kCmdRemoveClipBase + kFirstClipId &&
               command < kCmdRemoveClipBase + kFirstClipId + kMaxClips) {
        store.RemoveClip(command - kCmdRemoveClipBase);
    }
    return WindowAction::None;
}

void Controller::PickerChosen()
{
    if (const std::optional<PickerRow> row = picker.Chosen())
        PickerChosen(*row);
}

// Returns the clip's 1-based position in its slot, or 0 if the text is gone. For another slot, the
// list is copied into others, which must outlive the span clips built over it.
int Controller::FindRowClip(const PickerRow& row)
{
    const bool current = row.slot == store.currentSlot;
    const std::vector<std::string> others = current ? std::vector<std::string>() : store.SlotClips(row.slot);
    const std::span<const std::string> clips = current ? store.ClipList() : std::span<const std::string>(others);
    // Where the row found it first; else wherever a capture or a removal moved it since.
    if (row.k >= 1 && row.k <= static_cast<int>(clips.size()) && row.Shows(clips[static_cast<std::size_t>(row.k - 1)]))
        return row.k;
    // The first clip the row shows wins when several match.
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (row.Shows(clips[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void Controller::PickerChosen(const PickerRow& row)
{
    if (const int k = FindRowClip(row); k != 0)
        store.PasteFrom(row.slot, k);
}

// The picker is refreshed even when the clip could no longer be found.
void Controller::PickerDelete()
{
    const std::optional<PickerRow> row = picker.Chosen();
    if (!row)
        return;
    if (const int k = FindRowClip(*row); k != 0)
        store.RemoveFrom(row->slot, k);
    picker.Refresh(store, -1, 0);
}

void Controller::PickerTogglePin()
{
    const std::optional<PickerRow> row = picker.Chosen();
    if (!row)
        return;
    if (const int k = FindRowClip(*row); k != 0)
        store.SetPinned(row->slot, k, !store.IsPinned(row->slot, k));
    picker.Refresh(store, row->slot, row->hash);
}

// Gives the chosen row with its clip's text for editing, or nothing when no row is chosen or its
// clip is gone.
std::optional<std::pair<PickerRow, std::string>> Controller::PickerEditText()
{
    const std::optional<PickerRow> row = picker.Chosen();
    const int k = row ? FindRowClip(*row) : 0;
    if (k == 0)
        return std::nullopt;
    const std::vector<std::string> clips = store.SlotClips(row->slot);
    return std::pair(*row, ClipText(clips[static_cast<std::size_t>(k - 1)]));
}

// The row is matched again, since clips may have moved while the user edited. It returns false
// when the clip no longer exists.
bool Controller::PickerSaveEdit(const PickerRow& row, const std::string& text)
{
    const int k = FindRowClip(row);
    if (k == 0)
        return false;
    store.ReplaceClip(row.slot, k, text);
    return true;
}

// Keys of clips 1 to clipCount in menu order, taken when a menu is built, for OnMenuChoice to map
// back.
std::vector<std::uint64_t> Controller::ShownClips() const
{
    std::vector<std::uint64_t> keys;
    for (int k = 1; k <= store.clipCount(); ++k)
        keys.push_back(store.ClipKey(ClipId(k)));
    return keys;
}

// Menu entries hold positions from when the menu was built. Entry kFirstClipId + 2 looks up
// shown[2], IdOfKey gives that clip's current id, and the put or remove acts on it even if a
// capture has since shifted it. A clip removed meanwhile gives kNoClip and nothing happens.
WindowAction Controller::OnMenuChoice(int command, const std::vector<std::uint64_t>& shown)
{
    const bool put = command >= kFirstClipId && command < kFirstClipId + kMaxClips;
    const bool remove =
        command >= kCmdRemoveClipBase + kFirstClipId && command < kCmdRemoveClipBase + kFirstClipId + kMaxClips;
    if (!put && !remove)
        return OnCommand(command);
    const int base = remove ? kCmdRemoveClipBase : 0;
    const auto at = static_cast<std::size_t>(command - base - kFirstClipId);
    const int id = at < shown.size() ? store.IdOfKey(shown[at]) : kNoClip;
    if (id == kNoClip)
        return WindowAction::None;
    return OnCommand(base + id);
}

// The answer text becomes the reply line SendReply writes. With three clips in slot 0, "clip 5"
// answers "error slot 0 holds no clip 5".
CommandAnswer Controller::OnInstanceCommand(const InstanceCommand& command)
{
    const std::string where = "slot " + std::to_string(store.currentSlot);
    switch (command.kind) {
    case InstanceCommand::Kind::Clip:
        if (command.number < 1 || command.number > store.clipCount())
            return {"error " + where + " holds no clip " + std::to_string(command.number), WindowAction::None};
        return {"ok", OnHotkey(ClipId(command.number))};
    case InstanceCommand::Kind::Slot:
        if (command.number < 0 || command.number >= kSlotCount)
            return {"error there is no slot " + std::to_string(command.number), WindowAction::None};
        return {"ok", OnHotkey(kFirstSlotKeyId + command.number)};
    case InstanceCommand::Kind::Menu:
        if (store.clipCount() < 1)
            return {"error " + where + " holds no clips", WindowAction::None};
        return {"ok", WindowAction::ShowClipMenuAtMouse};
    case InstanceCommand::Kind::Picker:
        return {"ok", OnCommand(kCmdSearch)};
    }
    // Reached only for a kind value outside the enumerators.
    return {"error unknown command", WindowAction::None};
}

// Backspace opens the hotkey clip menu only when a clip exists. Space opens the search picker.
// Slot keys switch slots, and clip keys paste.
WindowAction Controller::OnHotkey(int id)
{
    if (id == kBackspaceId)
        return store.clipCount() >= 1 ? WindowAction::ShowHotkeyClipMenu : WindowAction::None;
    if (id == kSpaceId)
        return OnCommand(kCmdSearch);
    if (id >= kFirstSlotKeyId && id < kFirstSlotKeyId + kSlotCount)
        store.SwitchSlot(id - kFirstSlotKeyId);
    else if (id >= kFirstClipId && id < kFirstClipId + kMaxClips)
        store.PasteClip(id);
    return WindowAction::None;
}

} // namespace quillbox
