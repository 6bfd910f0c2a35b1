/*
 * Drives Controller through tray commands, hotkeys, menu choices and commands from another copy.
 * The fakes record registered keys, clipboard writes, pastes and tips, and a DiskFolder on a fresh
 * temporary folder lets the tests read back the options file and clip files. Options files use
 * "\r" between entries. Each test calls Start itself after setting up files, since Start reads
 * them.
 */
#include "Fakes.h"

#include <quillbox/Controller.h>
#include <quillbox/DiskFolder.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using testing::FakeClipboard;
using testing::FakeDesktop;
using testing::FakeHotkeyPort;

// The modifiers expected where Active Hotkey=5 or the slot keys are in use, as the notice at the
// end shows ("Ctrl+Shift+F1", "Ctrl+Shift+0").
constexpr unsigned kCtrlShift = kModCtrl | kModShift;

class ControllerTest : public ::testing::Test
{
protected:
    // The fake clipboard is handed the controller's store before any test begins.
    ControllerTest() { clipboard.store = &app.store; }

    // Clip k of a slot holds "clip k", so a test can tell from the text which position a written
    // or pasted clip came from.
    void WriteClips(int slot, int count)
    {
        for (int k = 1; k <= count; ++k)
            dir.Write(ClipFileName(slot, k), "clip " + std::to_string(k));
    }

    testsupport::TempDir dir{"quillbox"};
    DiskFolder folder{dir.path()};
    FakeClipboard clipboard;
    FakeDesktop desktop;
    FakeHotkeyPort port;
    Controller app{clipboard, desktop, port, folder};
};

TEST_F(ControllerTest, NoOptionsFileStartsQuietAndAChoiceSwitchesKeysOn)
{
    app.Start();
    EXPECT_TRUE(port.registered.empty());
    EXPECT_FALSE(app.store.watching());
    EXPECT_EQ(app.store.currentSlot, 0);
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 0 Clips");

    // As checked below, the command sets activeHotkey to 4 and registers all fourteen keys at
    // once.
    app.OnCommand(204); // Ctrl+Alt for the hotkeys
    EXPECT_TRUE(app.keys.hotkeysOn);
    EXPECT_EQ(app.keys.activeHotkey, 4);
    EXPECT_EQ(port.registered.size(), 14u); // F1 to F12, Backspace, Space
    EXPECT_EQ(port.registered.at(8), kModCtrl | kModAlt);

    // Slot keys switched on before any choice: Ctrl+Shift.
    app.OnCommand(83);
    // Slot keys 48 to 57 are registered with kCtrlShift whatever the hotkeys' modifier is.
    EXPECT_EQ(app.keys.activeSlotkey, 5);
    EXPECT_EQ(port.registered.at(48), kCtrlShift);
    EXPECT_EQ(port.registered.at(57), kCtrlShift);
}

TEST_F(ControllerTest, ChoosingAnotherModifierReregistersAndTheSameDoesNothing)
{
    dir.Write(kOptionsFileName, "[options]\rHotkeys=True\rNew Clips=0\rActive Hotkey=1\r");
    app.Start();
    EXPECT_EQ(port.registered.at(112), kModCtrl);
    port.registered.clear();
    // 201 would choose Active Hotkey 1, which is already in force, so nothing is registered again.
    app.OnCommand(201);
    EXPECT_TRUE(port.registered.empty());
    app.OnCommand(203);
    EXPECT_EQ(port.registered.at(123), kModAlt);
    // Switching the hotkeys off unregisters them but keeps the chosen modifier for the next time
    // they are switched on.
    app.OnCommand(75);
    EXPECT_FALSE(app.keys.hotkeysOn);
    EXPECT_TRUE(port.registered.empty());
    EXPECT_EQ(app.keys.activeHotkey, 3);
}

TEST_F(ControllerTest, ShutdownSavesTheSlotAndWritesTheFlagsBeforeReleasingTheKeys)
{
    dir.Write(kOptionsFileName, "[options]\rHotkeys=False\rNew Clips=16\rActive Hotkey=2\rSlotkeys=True\r"
                                "Active Slotkey=3\rCurrent Slot=4\r");
    WriteClips(4, 2);
    app.Start();
    EXPECT_TRUE(app.store.watching());
    // Capture is on in slot 4, so this copy becomes its third clip, saved as Clip4_3.TXT at
    // shutdown.
    clipboard.Copy("new");
    app.OnCommand(1000 + 6); // Open slot 6: capture off there
    EXPECT_FALSE(app.store.watching());
    app.OnCommand(67);
    EXPECT_TRUE(app.store.watching());

    app.Shutdown();
    EXPECT_TRUE(port.registered.empty());
    EXPECT_FALSE(clipboard.joined);
    EXPECT_EQ(dir.Read("Clip4_3.TXT"), "new");
    // Current Slot is written as 6 because slot 6 was opened before shutdown.
    EXPECT_EQ(dir.Read(kOptionsFileName), "[options]\rHotkeys=False\rNew Clips=80\rActive Hotkey=2\r"
                                          "Slotkeys=True\rActive Slotkey=3\rCurrent Slot=6\r");
}

TEST_F(ControllerTest, HotkeysPasteSwitchAndOpenTheClipMenu)
{
    dir.Write(kOptionsFileName, "[options]\rHotkeys=True\rNew Clips=0\rActive Hotkey=5\rSlotkeys=True\r");
    WriteClips(0, 3);
    WriteClips(1, 5);
    app.Start();

    // F5 asks for a fifth clip while slot 0 holds three, so nothing is pasted.
    EXPECT_EQ(app.OnHotkey(116), WindowAction::None); // F5 with three clips
    EXPECT_EQ(desktop.pastes, 0);
    EXPECT_EQ(app.OnHotkey(8), WindowAction::ShowHotkeyClipMenu);

    app.OnHotkey(49); // slot key 1
    EXPECT_EQ(app.store.currentSlot, 1);
    app.OnHotkey(116);
    EXPECT_EQ(desktop.pastes, 1);
    EXPECT_EQ(clipboard.written.back(), "clip 5");
    // The pasted clip becomes the marked one, under its key id.
    EXPECT_EQ(app.store.markedClip(), 116);

    app.OnCommand(82); // Remove All
    // After Remove All, neither the hotkey nor the tray has a clip menu to open.
    EXPECT_EQ(app.OnHotkey(8), WindowAction::None);
    EXPECT_FALSE(app.TrayClipMenu());
}

TEST_F(ControllerTest, MenuCommandsReachTheStore)
{
    WriteClips(0, 3);
    app.Start();
    EXPECT_EQ(app.OnCommand(65), WindowAction::ShowAbout);
    EXPECT_EQ(app.OnCommand(69), WindowAction::Close);

    app.OnCommand(114);
    EXPECT_EQ(clipboard.written.back(), "clip 3");
    EXPECT_EQ(desktop.pastes, 0);

    app.OnCommand(507);
    EXPECT_EQ(dir.Read("Clip7_3.TXT"), "clip 3");
    EXPECT_TRUE(app.store.slotHasClips(7));

    // The F1 clip is removed; the two left move down a key, so "clip 2" is now at 112.
    app.OnCommand(1112);
    EXPECT_EQ(app.store.clipCount(), 2);
    EXPECT_EQ(app.store.Clip(112), "clip 2");
    EXPECT_EQ(app.store.markedClip(), 113);
}

TEST_F(ControllerTest, AClipMenuChoiceActsOnTheClipThatWasShownAfterACaptureMovedIt)
{
    dir.Write(kOptionsFileName, "[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\r");
    WriteClips(0, 12);
    app.Start();
    // The menu's clips as shown, passed with each choice so the controller acts on the clip that
    // was shown rather than on whatever now sits at that key.
    const std::vector<std::uint64_t> shown = app.ShownClips();
    clipboard.Copy("captured while the menu is open"); // clip 1 dropped, the others move down

    app.OnMenuChoice(113, shown); // "F2 - clip 2", now F1
    EXPECT_EQ(clipboard.written.back(), "clip 2");
    app.OnMenuChoice(1000 + 115, shown); // remove "clip 4", now F3
    EXPECT_EQ(app.store.Clip(114), "clip 5");
    EXPECT_EQ(app.store.clipCount(), 11);
    app.OnMenuChoice(112, shown); // "clip 1" is gone: nothing in its place
    app.OnMenuChoice(1000 + 112, shown);
    EXPECT_EQ(clipboard.written.size(), 1U);
    EXPECT_EQ(app.store.clipCount(), 11);
    EXPECT_EQ(app.OnMenuChoice(65, shown), WindowAction::ShowAbout);
}

TEST_F(ControllerTest, TakenKeysStayOnAndAreToldOnce)
{
    dir.Write(kOptionsFileName, "[options]\rHotkeys=True\rNew Clips=0\rActive Hotkey=5\rSlotkeys=True\r");
    // Each entry is a modifier and key id the fake port refuses to register.
    port.taken = {{kCtrlShift, 112}, {kCtrlShift, 48}};
    app.Start();
    EXPECT_TRUE(app.keys.hotkeysOn);
    EXPECT_TRUE(app.keys.slotkeysOn);
    EXPECT_EQ(port.registered.count(112), 0u);
    EXPECT_EQ(port.registered.count(113), 1u);

    // The notice is given once and then cleared.
    EXPECT_EQ(app.keys.TakeUnavailableNotice(),
              "These keys are already taken by another program and do nothing in Quillbox: Ctrl+Shift+0, "
              "Ctrl+Shift+F1.");
    EXPECT_EQ(app.keys.TakeUnavailableNotice(), std::nullopt);

    // Freed later: no longer marked.
    port.taken.clear();
    // Off and on again: the hotkeys are registered afresh with nothing taken.
    app.OnCommand(75);
    app.OnCommand(75);
    EXPECT_TRUE(app.keys.UnavailableKeys(5, false).empty());
    // F1 is no longer listed, but 48 still is with the second argument true; 75 did not register
    // that key again.
    EXPECT_EQ(app.keys.UnavailableKeys(5, true), std::vector<int>{48});
}

} // namespace
} // namespace quillbox

namespace quillbox {
namespace {

TEST_F(ControllerTest, CommandsOfAnotherCopyDoWhatTheirKeysDoEvenWithTheKeysOff)
{
    WriteClips(0, 2);
    WriteClips(4, 1);
    app.Start();
    ASSERT_FALSE(app.keys.hotkeysOn);

    // With the keys off, a command from another copy still pastes clip 2 and answers "ok".
    CommandAnswer answer = app.OnInstanceCommand({InstanceCommand::Kind::Clip, 2});
    EXPECT_EQ(answer.reply, "ok");
    EXPECT_EQ(clipboard.written.back(), "clip 2");
    EXPECT_EQ(desktop.pastes, 1);

    answer = app.OnInstanceCommand({InstanceCommand::Kind::Clip, 3});
    // A clip beyond the slot's count is refused in the reply, and nothing is pasted.
    EXPECT_EQ(answer.reply, "error slot 0 holds no clip 3");
    EXPECT_EQ(desktop.pastes, 1);

    EXPECT_EQ(app.OnInstanceCommand({InstanceCommand::Kind::Menu, 0}).action, WindowAction::ShowClipMenuAtMouse);
    answer = app.OnInstanceCommand({InstanceCommand::Kind::Picker, 0});
    EXPECT_EQ(answer.action, WindowAction::ShowSearchPicker);
    EXPECT_FALSE(app.picker.Rows().empty());

    EXPECT_EQ(app.OnInstanceCommand({InstanceCommand::Kind::Slot, 4}).reply, "ok");
    EXPECT_EQ(app.store.currentSlot, 4);
    app.OnInstanceCommand({InstanceCommand::Kind::Slot, 7});
    // Slot 7 holds no clips, so the menu command is answered with an error and no window action.
    answer = app.OnInstanceCommand({InstanceCommand::Kind::Menu, 0});
    EXPECT_EQ(answer.reply, "error slot 7 holds no clips");
    EXPECT_EQ(answer.action, WindowAction::None);
}

} // namespace
} // namespace quillbox
