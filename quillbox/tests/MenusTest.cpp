/*
 * Checks the functions that turn SlotStore and Hotkeys state into plain Menu data. MenuText
 * shortens a clip to one line; the tray clip menu, the hotkey clip menu and the main menu are
 * built from the store. The fixture joins a real DiskFolder over a temporary directory to the
 * fakes. Load writes clip files first and only then calls InitStore, so the store sees them. Menu
 * commands are plain integers, compared against fixed values.
 */
#include "Fakes.h"

#include <quillbox/DiskFolder.h>
#include <quillbox/Menus.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <text/Utf8.h>

namespace quillbox {
namespace {

using testing::FakeClipboard;
using testing::FakeDesktop;
using testing::FakeHotkeyPort;

// The case name is used only for printing; `clip` is the input and `shown` the expected MenuText
// result.
struct TextCase
{
    const char* name;
    std::string clip;
    std::string shown;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class MenuTextCase : public ::testing::TestWithParam<TextCase>
{};

// Besides the exact result, every case checks two invariants: the text is valid UTF-8 and has at
// most kMenuTextMax code points.
TEST_P(MenuTextCase, ShowsOneLineOfAtMostFortyFiveCharacters)
{
    const TextCase& c = GetParam();
    const std::string shown = MenuText(c.clip);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(text::IsValidUtf8(shown));
    EXPECT_LE(text::DecodeUtf8(shown).size(), kMenuTextMax);
}

// Worked cut: 30 'a' plus 19 two-byte 'č' is 49 characters, and keeping 45 leaves 30 + 15. CR LF,
// lone LF and lone CR each become one ↵, and a tab becomes →. The stray byte \xC3 and the control
// \x01 each become U+FFFD, encoded as EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Clips, MenuTextCase,
    ::testing::Values(TextCase{"short", "hello", "hello"}, TextCase{"empty", "", ""},
                      TextCase{"cut at 45", std::string(50, 'a'), std::string(45, 'a')},
                      // 44 ASCII letters and then a two-byte letter: the letter is the 45th character.
                      TextCase{"multi-byte at the cut", std::string(44, 'a') + "éé", std::string(44, 'a') + "é"},
                      TextCase{"counts characters, not bytes", std::string(30, 'a') + "ččččččččččččččččččč",
                               std::string(30, 'a') + "ččččččččččččččč"},
                      TextCase{"line breaks and tabs", "a\r\nb\nc\rd\te", "a↵b↵c↵d→e"},
                      TextCase{"damaged UTF-8 and controls", "x\xC3y\x01", "x\xEF\xBF\xBDy\xEF\xBF\xBD"}));

class MenusTest : public ::testing::Test
{
protected:
    // Writes the clips as files 1, 2, ... in the given order into `slot`, sets that slot as
    // current, then loads the store from the folder.
    void Load(std::initializer_list<std::string> clips, int slot = 3)
    {
        int k = 0;
        for (const auto& clip : clips)
            dir.Write(ClipFileName(slot, ++k), clip);
        store.currentSlot = slot;
        store.InitStore();
    }

    // Members are built in declaration order, and later members take references to earlier ones
    // (folder to dir, store to folder, keys to port), so this order must hold.
    testsupport::TempDir dir{"quillbox"};
    DiskFolder folder{dir.path()};
    FakeClipboard clipboard;
    FakeDesktop desktop;
    FakeHotkeyPort port;
    SlotStore store{clipboard, desktop, folder};
    Hotkeys keys{port};
};

TEST_F(MenusTest, TrayClipMenuListsClipsWithTheirKeysAndARemoveSubmenu)
{
    // A store with no clips gives no tray menu at all.
    EXPECT_EQ(TrayClipMenu(store, keys), std::nullopt);
    Load({"first", "second line\nmore", std::string(60, 'z'), "d", "e", "f", "g", "h", "i", "tenth"});
    keys.activeHotkey = 4;
    // Command 112 stands for clip 1 (see clip1.command), so 113 puts clip 2, which is then the
    // checked item.
    store.PutClip(113);

    const auto menu = TrayClipMenu(store, keys);
    ASSERT_TRUE(menu);
    // 4 header items (slot title, separator, Remove submenu, separator) plus one per clip, 10 in
    // all.
    ASSERT_EQ(menu->size(), 4u + 10u);
    EXPECT_EQ((*menu)[0].text, "Slot 3");
    EXPECT_EQ((*menu)[0].command, 0);
    EXPECT_EQ((*menu)[1].kind, MenuItem::Kind::Separator);
    EXPECT_EQ((*menu)[2].text, "Remove ...");
    EXPECT_EQ((*menu)[3].kind, MenuItem::Kind::Separator);

    const MenuItem& clip1 = (*menu)[4];
    EXPECT_EQ(clip1.text, "Ctrl+Alt+F1   first");
    EXPECT_EQ(clip1.command, 112);
    EXPECT_FALSE(clip1.checked);
    EXPECT_EQ((*menu)[5].text, "Ctrl+Alt+F2   second line↵more");
    EXPECT_TRUE((*menu)[5].checked);
    // "Ctrl+Alt+F3   " is 14 characters, leaving 31 of the 60 'z' for a line of 45; "Ctrl+Alt+F10
    // " keeps the same width with one space less.
    EXPECT_EQ((*menu)[6].text, "Ctrl+Alt+F3   " + std::string(31, 'z'));
    EXPECT_EQ((*menu)[13].text, "Ctrl+Alt+F10  tenth");

    const Menu& remove = (*menu)[2].items;
    EXPECT_EQ(remove[0].text, "Remove All");
    EXPECT_EQ(remove[0].command, 82);
    EXPECT_EQ(remove[1].kind, MenuItem::Kind::Separator);
    EXPECT_EQ(remove[3].text, "second line↵more");
    // The remove command for clip 2 is 1113, 1000 above its put command 113.
    EXPECT_EQ(remove[3].command, 1113);
    EXPECT_TRUE(remove[3].checked);
    // The remove submenu has no key prefix, so the full 45 characters of the clip are shown.
    EXPECT_EQ(remove[4].text, std::string(45, 'z'));
}

TEST_F(MenusTest, HotkeyClipMenu)
{
    // As with the tray menu, no clips means no menu.
    EXPECT_EQ(HotkeyClipMenu(store), std::nullopt);
    Load({"alpha", "beta"});
    store.PutClip(112);
    const auto menu = HotkeyClipMenu(store);
    ASSERT_TRUE(menu);
    // "Dismiss menu", a separator and the two clips.
    ASSERT_EQ(menu->size(), 4u);
    EXPECT_EQ((*menu)[0].text, "Dismiss menu");
    EXPECT_EQ((*menu)[2].text, "F1 - alpha");
    EXPECT_TRUE((*menu)[2].checked);
    EXPECT_EQ((*menu)[3].text, "F2 - beta");
    EXPECT_EQ((*menu)[3].command, 113);
}

// Flattens a menu to its texts, with "-" for each separator, so a whole menu can be compared in
// one step.
std::vector<std::string> Texts(const Menu& menu)
{
    std::vector<std::string> texts;
    for (const auto& item : menu)
        texts.push_back(item.kind == MenuItem::Kind::Separator ? "-" : item.text);
    return texts;
}

TEST_F(MenusTest, MainMenuWithoutClipsHasNoSaveInAndNoCheckedChoice)
{
    // Only slot 6 holds a clip, and the store is loaded without choosing a slot first.
    dir.Write("Clip6_1.TXT", "elsewhere");
    store.InitStore();
    const Menu menu = MainMenu(store, keys);
    EXPECT_EQ(Texts(menu),
              (std::vector<std::string>{"About Quillbox", "-", "SlotKeys ...", "HotKeys ...", "-", "Open ...",
                                        "Search Clips ...", "-", "Enable New Clips", "Pause capture for 5 minutes",
                                        "Ignore the window that copied last", "Paste also sets PRIMARY (Shift+Insert)",
                                        "-", "Close Quillbox"}));
    // With no clip in the current slot, index 6 is Search; with clips, "Save in ..." takes index 6
    // and the later items move down one.
    EXPECT_EQ(menu[6].command, kCmdSearch);
    EXPECT_EQ(Texts(menu[2].items), (std::vector<std::string>{"Enable Slotkeys", "-", "Ctrl+x", "Shift+x", "Alt+x",
                                                              "Ctrl+Alt+x", "Ctrl+Shift+x"}));
    EXPECT_EQ(Texts(menu[3].items), (std::vector<std::string>{"Enable Hotkeys", "-", "Ctrl+Fxx", "Shift+Fxx", "Alt+Fxx",
                                                              "Ctrl+Alt+Fxx", "Ctrl+Shift+Fxx"}));
    for (const Menu* choices : {&menu[2].items, &menu[3].items}) {
        for (const auto& item : *choices)
            EXPECT_FALSE(item.checked) << item.text;
    }
    // The Ctrl choice of the hotkeys has command 201, and the Ctrl+Shift choice of the slot keys
    // has 305.
    EXPECT_EQ(menu[3].items[2].command, 201);
    EXPECT_EQ(menu[2].items[6].command, 305);

    const Menu& open = menu[5].items;
    EXPECT_EQ(open[0].text, "Open");
    EXPECT_EQ(open[2].text, "Slot 0");
    // Open's items start at index 2 with Slot 0, so Slot n is open[2 + n]. Empty Slot 0 is greyed,
    // and Slot 6 at open[8], the only slot with a file, is checked and not greyed.
    EXPECT_EQ(open[2].command, 1000);
    EXPECT_TRUE(open[2].greyed);
    EXPECT_TRUE(open[8].checked);
    EXPECT_FALSE(open[8].greyed);
    EXPECT_EQ(open[11].text, "Slot 9");
}

TEST_F(MenusTest, MainMenuFollowsTheStateAndMarksTakenKeys)
{
    Load({"a"}, 2);
    // Toggling from the default turns new clips on, which the menu shows as "Disable New Clips".
    store.ToggleNewClips();
    // Pairs are {modifiers, id} as FakeHotkeyPort checks them; id 116 is F5, counting from F1 at
    // 112.
    port.taken = {{kModCtrl | kModShift, 116}, {kModCtrl | kModShift, kBackspaceId}};
    keys.activeHotkey = 5;
    // Registering choice 5 fails for the two taken keys, and the menu names them in that choice's
    // label.
    keys.RegisterHotkeys(5);
    keys.activeSlotkey = 2;
    keys.RegisterSlotKeys(2);

    const Menu menu = MainMenu(store, keys);
    EXPECT_EQ(Texts(menu)[6], "Save in ...");
    EXPECT_EQ(Texts(menu)[9], "Disable New Clips");
    EXPECT_EQ(menu[2].items[0].text, "Disable Slotkeys");
    EXPECT_TRUE(menu[2].items[3].checked);
    EXPECT_EQ(menu[3].items[0].text, "Disable Hotkeys");
    EXPECT_EQ(menu[3].items[6].text, "Ctrl+Shift+Fxx (taken: F5, Backspace)");
    EXPECT_TRUE(menu[3].items[6].checked);
    // Only the registered choice carries the note; the other choices keep their plain labels.
    EXPECT_EQ(menu[3].items[2].text, "Ctrl+Fxx");

    const Menu& save = menu[6].items;
    EXPECT_EQ(save[0].text, "Save");
    // save[4] is Slot 2 (index 2 + 2), with command 502; being the current slot, it is both
    // checked and greyed.
    EXPECT_EQ(save[4].command, 502);
    EXPECT_TRUE(save[4].greyed);
    EXPECT_TRUE(save[4].checked);
}

} // namespace
} // namespace quillbox
