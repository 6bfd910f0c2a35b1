#include "Fakes.h"

#include <quillbox/ClipSearch.h>
#include <quillbox/Controller.h>
#include <quillbox/SearchPicker.h>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Found = std::vector<std::size_t>;

struct FoldCase
{
    const char* text;
    const char* folded;
};

class FoldForSearchCase : public ::testing::TestWithParam<FoldCase>
{};

TEST_P(FoldForSearchCase, LowerCaseWithoutDiacritics)
{
    EXPECT_EQ(FoldForSearch(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Texts, FoldForSearchCase,
                         ::testing::Values(FoldCase{"Žluťoučký KŮŇ", "zlutoucky kun"},
                                           FoldCase{"ÀÉÎÕÜ çñ ŁØß", "aeiou cn loß"},
                                           FoldCase{"ΆΘΗΝΑ Москва", "αθηνα москва"},
                                           // "é" as "e" and a combining acute accent
                                           FoldCase{"Cafe\xCC\x81", "cafe"},
                                           FoldCase{"tab\tnew\nline 123 €", "tab\tnew\nline 123 €"}));

TEST(ClipSearchTest, FindsSubstringsAndTakingCharactersBackGivesTheSameAnswerAsTypingAfresh)
{
    ClipSearch search;
    for (const char* clip : {"Příliš žluťoučký kůň", "ZLUTY", "úpěl ďábelské ódy", "nothing here"})
        search.Add(clip);

    EXPECT_EQ(search.SetQuery(""), (Found{0, 1, 2, 3}));
    EXPECT_EQ(search.SetQuery("z"), (Found{0, 1}));
    EXPECT_EQ(search.SetQuery("ZLU"), (Found{0, 1}));
    EXPECT_EQ(search.SetQuery("zlut"), (Found{0, 1}));
    EXPECT_EQ(search.SetQuery("zlutou"), (Found{0}));
    EXPECT_EQ(search.SetQuery("zlutx"), (Found{}));
    EXPECT_EQ(search.SetQuery("zl"), (Found{0, 1}));
    // A later occurrence of a longer query than the first found place of its beginning.
    EXPECT_EQ(search.SetQuery("ode"), (Found{}));
    EXPECT_EQ(search.SetQuery("o"), (Found{0, 2, 3}));
    EXPECT_EQ(search.SetQuery("ody"), (Found{2}));
    EXPECT_EQ(search.SetQuery("Ábel"), (Found{2}));
}

class PickerTest : public ::testing::Test
{
protected:
    PickerTest()
    {
        clipboard.store = &controller.store;
        folder.files = {{"Quillbox.ini", "[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\r"},
                        {"Clip0_1.TXT", "alpha"},
                        {"Clip0_2.TXT", "beta"},
                        {"Clip3_1.TXT", "Gamma ray"},
                        {"Clip3_2.TXT", std::string("\xE8\x61\x6A", 3)}}; // "čaj" in CP1250
        controller.Start();
    }

    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const PickerRow* row : controller.picker.Rows())
            labels.push_back(row->label);
        return labels;
    }

    testing::FakeClipboard clipboard;
    testing::FakeDesktop desktop;
    testing::FakeHotkeyPort hotkeys;
    testing::MemoryFolder folder;
    Controller controller{clipboard, desktop, hotkeys, folder};
};

TEST_F(PickerTest, SpaceOpensEveryClipOfEverySlotAndEnterPastesTheChosenOne)
{
    EXPECT_EQ(hotkeys.registered.at(kSpaceId), kModCtrl | kModShift);
    ASSERT_EQ(controller.OnHotkey(kSpaceId), WindowAction::ShowSearchPicker);
    // The newest clip of each slot first, the current slot's newest chosen.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Slot 0  F2  beta", "Slot 0  F1  alpha", "Slot 3  F2  čaj",
                                                  "Slot 3  F1  Gamma ray"}));
    EXPECT_EQ(controller.picker.Chosen()->label, "Slot 0  F2  beta");

    controller.picker.SetQuery("A");
    EXPECT_EQ(controller.picker.Rows().size(), 4U);
    controller.picker.SetQuery("CA");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Slot 3  F2  čaj"}));
    controller.PickerChosen();
    EXPECT_EQ(clipboard.written, (std::vector<std::string>{"čaj"}));
    EXPECT_EQ(desktop.pastes, 1);
    EXPECT_EQ(controller.store.clipCount(), 2); // our own write is not captured
    EXPECT_EQ(controller.store.currentSlot, 0);

    // Arrows move within what is left; Enter on a clip of the current slot marks it, as F2 would.
    controller.picker.SetQuery("");
    controller.picker.Up();
    controller.picker.Down();
    controller.picker.Down();
    controller.picker.Down();
    controller.picker.Down();
    controller.picker.Down();
    EXPECT_EQ(controller.picker.Selected(), 3);
    controller.picker.SetQuery("bet");
    EXPECT_EQ(controller.picker.Selected(), 0);
    controller.PickerChosen();
    EXPECT_EQ(clipboard.written.back(), "beta");
    EXPECT_EQ(controller.store.markedClip(), 113);

    controller.picker.SetQuery("nowhere");
    EXPECT_EQ(controller.picker.Selected(), -1);
    controller.PickerChosen();
    EXPECT_EQ(desktop.pastes, 2);

    controller.picker.Close();
    EXPECT_TRUE(controller.picker.Rows().empty());
    EXPECT_EQ(controller.picker.Chosen(), std::nullopt);
}

TEST_F(PickerTest, EnterPastesTheClipThatWasShownAfterCapturesMovedIt)
{
    for (int i = 3; i <= 12; ++i)
        clipboard.Copy("clip " + std::to_string(i)); // slot 0 full: alpha, beta, clip 3 ... clip 12
    controller.picker.Open(controller.store);
    controller.picker.SetQuery("beta");
    const PickerRow beta = *controller.picker.Chosen();
    controller.picker.SetQuery("ray");
    const PickerRow gamma = *controller.picker.Chosen();
    controller.picker.SetQuery("alpha");
    const PickerRow alpha = *controller.picker.Chosen();

    // A capture while the picker is open: alpha is dropped, beta becomes F1.
    clipboard.Copy("clip 13");
    controller.PickerChosen(beta);
    EXPECT_EQ(clipboard.written, (std::vector<std::string>{"beta"}));
    EXPECT_EQ(controller.store.markedClip(), 112);
    controller.PickerChosen(gamma); // another slot's clip
    EXPECT_EQ(clipboard.written.back(), "Gamma ray");
    controller.PickerChosen(alpha); // gone: nothing else is pasted in its place
    EXPECT_EQ(clipboard.written.size(), 2U);
    EXPECT_EQ(desktop.pastes, 2);
}

} // namespace
} // namespace quillbox

namespace quillbox {
namespace {

TEST_F(PickerTest, DeletePinAndEditActOnTheChosenClipAndPinsComeFirst)
{
    controller.OnCommand(kCmdSearch);
    controller.picker.SetQuery("ray");
    controller.PickerTogglePin();
    EXPECT_TRUE(controller.store.IsPinned(3, 1));
    EXPECT_EQ(controller.picker.Query(), "ray") << "the query stays";
    EXPECT_EQ(controller.picker.Chosen()->label, "Slot 3  F1  \u2605 Gamma ray");
    controller.picker.SetQuery("");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Slot 3  F1  \u2605 Gamma ray", "Slot 0  F2  beta",
                                                  "Slot 0  F1  alpha", "Slot 3  F2  čaj"}));

    // Delete: the chosen clip of the current slot goes, on disk too; the row after it is chosen.
    controller.picker.Select(2);
    controller.PickerDelete();
    EXPECT_EQ(controller.store.clipCount(), 1);
    EXPECT_EQ(folder.files.at("Clip0_1.TXT"), "beta");
    EXPECT_EQ(folder.files.count("Clip0_2.TXT"), 0U);
    EXPECT_EQ(controller.picker.Chosen()->label, "Slot 3  F2  čaj");

    // Edit: the text shown is the clip's letters; the saved text replaces that clip alone.
    const auto clip = controller.PickerEditText();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->second, "čaj");
    EXPECT_TRUE(controller.PickerSaveEdit(clip->first, "zelený čaj"));
    EXPECT_EQ(folder.files.at("Clip3_2.TXT"), "zelený čaj");
    EXPECT_FALSE(controller.PickerSaveEdit(clip->first, "again")) << "the row showed the text before the edit";

    // Pins reach the options file at the close.
    controller.Shutdown();
    EXPECT_NE(folder.files.at("Quillbox.ini").find("\rPins=3:1\r"), std::string::npos);
}

} // namespace
} // namespace quillbox
