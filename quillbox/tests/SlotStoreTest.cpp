/*
 * Checks SlotStore end to end through fake clipboard and desktop objects, over a real folder in a
 * temporary directory or, in UnwritableFolderTest, a folder held in memory. A test usually arms
 * capture with StartCapturing, feeds copies through FakeClipboard::Copy, which reaches the store
 * through the pointer the fixture sets, and then checks the clip list, the marked clip, the files,
 * the tips and the messages told to the user. Clip ids count up from 112 for the first clip, so
 * 116 is the fifth and a mark of 0 means no clip is marked. Clips and pins are also addressed by
 * slot and a 1-based clip number.
 */
#include "Fakes.h"

#include <quillbox/DiskFolder.h>
#include <quillbox/SlotStore.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace quillbox {
namespace {

using testing::FakeClipboard;
using testing::FakeDesktop;
using Clips = std::vector<std::string>;

/// Limits the size of files this process may write, as a full disk would, for one scope.
class FileSizeLimit
{
public:
    // The soft limit takes the given bytes while the saved hard limit stays as it was, so the
    // destructor can raise the soft limit back. SIGXFSZ is ignored meanwhile, so a write past the
    // limit fails with EFBIG ("File too large") and does not kill the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Restores the limit first and then the handler, so no write between the two steps can
        // raise a signal that nothing handles.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Copying is deleted so that only one object restores the saved limit and handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

class SlotStoreTest : public ::testing::Test
{
protected:
    // The fake clipboard delivers copies and owner changes to the store through this pointer;
    // store is the last member, so it is built after the clipboard, desktop and folder it refers
    // to.
    SlotStoreTest() { clipboard.store = &store; }

    /// Slot 0 current with capture on and the clipboard already holding a text.
    void StartCapturing()
    {
        // The first test shows that this text, which is already on the clipboard when the store
        // joins, is never captured.
        clipboard.contents = "there before";
        // Bit n of the mask turns capture on for slot n; slot 3 is enabled with 1u << 3 further
        // down.
        store.newClipsMask = 1;
        store.InitStore();
    }

    void CopyAll(const Clips& texts)
    {
        for (const auto& text : texts)
            clipboard.Copy(text);
    }

    Clips List() const { return {store.ClipList().begin(), store.ClipList().end()}; }

    // Both ends are included, so Numbered(2, 13) gives twelve texts, "clip 2" through "clip 13".
    static Clips Numbered(int from, int to)
    {
        Clips clips;
        for (int i = from; i <= to; ++i)
            clips.push_back("clip " + std::to_string(i));
        return clips;
    }

    ::testsupport::TempDir dir{"quillbox"};
    // Built from dir.path(), so dir has to be declared above it; members are constructed in
    // declaration order.
    DiskFolder folder{dir.path()};
    FakeClipboard clipboard;
    FakeDesktop desktop;
    SlotStore store{clipboard, desktop, folder};
};

TEST_F(SlotStoreTest, JoiningSkipsWhatIsAlreadyOnTheClipboardThenCapturesEachCopy)
{
    StartCapturing();
    EXPECT_TRUE(store.watching());
    EXPECT_EQ(store.clipCount(), 0);
    EXPECT_TRUE(store.captureArmed());

    CopyAll({"one", "two"});
    EXPECT_EQ(List(), (Clips{"one", "two"}));
    // Two captures mark the newest clip, and the second clip's id is 112 + 1 = 113.
    EXPECT_EQ(store.markedClip(), 113);
    EXPECT_TRUE(store.slotHasClips(0));
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 2 Clips");
}

TEST_F(SlotStoreTest, TwelfthClipBeepsOnceAndThirteenthDropsTheFirst)
{
    StartCapturing();
    CopyAll(Numbered(1, 11));
    EXPECT_EQ(desktop.beeps, 0);
    clipboard.Copy("clip 12");
    // The twelfth clip fills the list and beeps once. The thirteenth drops clip 1 and does not
    // beep again, and the mark stays on the last place, 112 + 11 = 123.
    EXPECT_EQ(desktop.beeps, 1);
    const std::size_t tipsAtTwelve = desktop.tips.size();

    clipboard.Copy("clip 13");
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(List(), Numbered(2, 13));
    EXPECT_EQ(store.markedClip(), 123);
    // A full list that only rolls over keeps its count, so the tip is not refreshed.
    EXPECT_EQ(desktop.tips.size(), tipsAtTwelve);
}

TEST_F(SlotStoreTest, DuplicateOfFifthTimeLeavesListAndMarksTheEqualClip)
{
    StartCapturing();
    CopyAll(Numbered(1, 5));
    clipboard.Copy("clip 3");
    EXPECT_EQ(List(), Numbered(1, 5));
    // A copy equal to a clip already held adds nothing and marks that clip: "clip 3" is the third
    // clip, so the mark is 114.
    EXPECT_EQ(store.markedClip(), 114);
}

TEST_F(SlotStoreTest, DuplicateWithTwelveHeldDropsClipOneBeforeTheMatchIsFound)
{
    StartCapturing();
    CopyAll(Numbered(1, 12));
    clipboard.Copy("clip 5");
    // With twelve held, clip 1 is dropped first and the match is found afterwards, so eleven clips
    // remain and "clip 5" sits at index 3.
    EXPECT_EQ(List(), Numbered(2, 12));
    EXPECT_EQ(store.markedClip(), 115); // clip 5 is now the fourth
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 11 Clips");
}

TEST_F(SlotStoreTest, OwnWritesAreNotCapturedAgain)
{
    StartCapturing();
    CopyAll(Numbered(1, 12));
    // PutClip(116) writes clip 5 and PasteClip(112) writes clip 1. Neither write comes back as a
    // capture, which is why all twelve clips are still held.
    ASSERT_TRUE(store.PutClip(116));
    store.PasteClip(112);
    EXPECT_EQ(clipboard.written, (Clips{"clip 5", "clip 1"}));
    EXPECT_EQ(desktop.pastes, 1);
    EXPECT_EQ(List(), Numbered(1, 12)); // a capture would have dropped clip 1
    EXPECT_EQ(store.markedClip(), 112);

    clipboard.Copy("after");
    EXPECT_EQ(List().back(), "after");
}

TEST_F(SlotStoreTest, FailedPutLeavesCaptureArmedForTheNextCopy)
{
    StartCapturing();
    clipboard.Copy("one");
    clipboard.refuseWrites = true;
    // With the clipboard refusing writes, PutClip reports failure and PasteClip sends no paste.
    // The next real copy is still captured.
    EXPECT_FALSE(store.PutClip(112));
    store.PasteClip(112);
    EXPECT_EQ(desktop.pastes, 0);
    clipboard.Copy("two");
    EXPECT_EQ(List(), (Clips{"one", "two"}));
}

TEST_F(SlotStoreTest, NoClipFromNonTextOrPasswordOrWhenNotWatching)
{
    StartCapturing();
    clipboard.Copy("one");
    // A copy with no text, and a copy that carries the hint flag, are both left out of the list.
    clipboard.Copy(std::nullopt);
    clipboard.Copy("hunter2", /*hint=*/true);
    EXPECT_EQ(List(), (Clips{"one"}));
    EXPECT_EQ(store.markedClip(), 112);

    store.ToggleNewClips();
    EXPECT_FALSE(store.watching());
    // ToggleNewClips clears the current slot's bit in the mask, so neither of the two later change
    // notices adds a clip.
    EXPECT_EQ(store.newClipsMask, 0u);
    store.OnClipboardChanged(); // a late notice after leaving
    clipboard.contents = "late";
    store.OnClipboardChanged();
    EXPECT_EQ(List(), (Clips{"one"}));
}

TEST_F(SlotStoreTest, PasteClipBeyondTheListDoesNothing)
{
    StartCapturing();
    CopyAll(Numbered(1, 3));
    // Only three clips are held, so the fifth id refers to nothing, and nothing is written or
    // pasted.
    store.PasteClip(116); // F5
    EXPECT_TRUE(clipboard.written.empty());
    EXPECT_EQ(desktop.pastes, 0);
}

struct RemoveCase
{
    // Ids of the clip that is removed and of the mark before and after the removal; a markedAfter
    // of 0 means no clip is marked.
    int removed;
    int markedBefore;
    int markedAfter;
};

class RemoveClipCase : public SlotStoreTest, public ::testing::WithParamInterface<RemoveCase>
{};

TEST_P(RemoveClipCase, MarkFollowsItsText)
{
    const RemoveCase& c = GetParam();
    StartCapturing();
    CopyAll(Numbered(1, 5));
    // markedBefore - 111 gives the clip's number, so 115 copies "clip 4" again, and that duplicate
    // puts the mark on it.
    clipboard.Copy("clip " + std::to_string(c.markedBefore - 111)); // a duplicate: marks that clip
    ASSERT_EQ(store.markedClip(), c.markedBefore);

    store.RemoveClip(c.removed);
    Clips expected = Numbered(1, 5);
    // removed - 112 is the clip's index in the list, so removing 113 erases "clip 2".
    expected.erase(expected.begin() + (c.removed - 112));
    EXPECT_EQ(List(), expected);
    EXPECT_EQ(store.markedClip(), c.markedAfter);
}

// Removing a clip before the mark moves the mark down one (115 to 114). Removing the marked clip
// clears the mark. Removing a clip after the mark leaves it where it is.
INSTANTIATE_TEST_SUITE_P(BeforeAtAfter, RemoveClipCase,
                         ::testing::Values(RemoveCase{113, 115, 114}, RemoveCase{115, 115, 0},
                                           RemoveCase{116, 114, 114}));

TEST_F(SlotStoreTest, RemovingTheLastClipClearsTheSlotFlag)
{
    StartCapturing();
    clipboard.Copy("only");
    store.RemoveClip(112);
    EXPECT_EQ(store.clipCount(), 0);
    EXPECT_FALSE(store.slotHasClips(0));
    // Emptying the list also clears the slot's has-clips flag and refreshes the tip to 0 Clips.
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 0 Clips");
}

TEST_F(SlotStoreTest, LoadStopsAtTheFirstGapAndSavesLeaveWhatFollowsAlone)
{
    dir.Write("Clip0_1.TXT", "a");
    dir.Write("Clip0_2.TXT", "b");
    dir.Write("Clip0_4.TXT", "d");
    store.InitStore();
    // Loading stops at the first missing number, so Clip0_4 is never read. Removing every clip
    // then deletes only the files that were loaded.
    EXPECT_EQ(List(), (Clips{"a", "b"}));

    store.SaveSlot(0);
    store.RemoveAllClips();
    EXPECT_EQ(dir.Read("Clip0_4.TXT"), "d");
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_2.TXT"));
}

/// What stands at number 2 of slot 0, between clip 1 "a" and a clip 3 "c".
struct UnloadedCase
{
    // A label for the case, printed by PrintTo and added to failure messages.
    const char* what;
    // Creates whatever is to stand at number 2; for the gap case it does nothing.
    std::function<void(const ::testsupport::TempDir& dir)> plant;
    /// Said at the start about the file.
    const char* toldAtStart;

    // gtest calls this to print a parameter value, so a failure names the case instead of dumping
    // raw bytes.
    friend void PrintTo(const UnloadedCase& c, std::ostream* out) { *out << c.what; }
};

class UnloadedFileCase : public SlotStoreTest, public ::testing::WithParamInterface<UnloadedCase>
{};

TEST_P(UnloadedFileCase, IsNeverOverwrittenOrDeletedNorWhatFollowsIt)
{
    const UnloadedCase& c = GetParam();
    dir.Write("Clip0_1.TXT", "a");
    c.plant(dir);
    dir.Write("Clip0_3.TXT", "c");
    // lstat does not follow links, and mode, size and inode together show whether the entry at
    // number 2 was later replaced, rewritten or kept. A missing entry gives the text "missing".
    const auto there = [&] {
        struct stat st
        {};
        return lstat(dir.File("Clip0_2.TXT").c_str(), &st) == 0
                   ? std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_ino)
                   : std::string("missing");
    }();
    StartCapturing();
    EXPECT_EQ(List(), (Clips{"a"})) << c.what;
    if (*c.toldAtStart == '\0') {
        EXPECT_TRUE(desktop.told.empty()) << c.what;
    } else {
        ASSERT_EQ(desktop.told.size(), 1U) << c.what;
        EXPECT_NE(desktop.told[0].find(c.toldAtStart), std::string::npos) << desktop.told[0];
        // The message has to contain the folder path: the prefix of the file's path as long as
        // dir.path() is that path.
        EXPECT_NE(desktop.told[0].find(dir.File("Clip0_2.TXT").substr(0, dir.path().string().size())),
                  std::string::npos)
            << desktop.told[0];
    }

    // Capturing, switching away and back, removing and closing each give the store a chance to
    // write or delete files in slot 0.
    clipboard.Copy("new");
    clipboard.Copy("newer");
    store.SwitchSlot(1);
    store.SwitchSlot(0);
    store.RemoveClip(112);
    store.CloseStore();

    EXPECT_EQ(dir.Read("Clip0_3.TXT"), "c") << c.what;
    // In the gap case the list had become "new" and "newer", which took numbers 1 and 2, and
    // Clip0_3, which was never loaded, is reported as in the way.
    if (there == "missing") {
        // A gap is filled; the file behind it is not loaded, so not overwritten either.
        EXPECT_EQ(dir.Read("Clip0_1.TXT"), "new") << c.what;
        EXPECT_EQ(dir.Read("Clip0_2.TXT"), "newer") << c.what;
        EXPECT_NE(desktop.told.back().find("Clip0_3.TXT is in the way"), std::string::npos) << desktop.told.back();
    } else {
        struct stat st
        {};
        ASSERT_EQ(lstat(dir.File("Clip0_2.TXT").c_str(), &st), 0) << c.what;
        EXPECT_EQ(std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_ino),
                  there)
            << c.what;
        EXPECT_NE(desktop.told.back().find("Clip0_2.TXT is in the way"), std::string::npos) << desktop.told.back();
        EXPECT_EQ(dir.Read("Clip0_1.TXT"), "new") << c.what;
        EXPECT_TRUE(store.HasUnsavedClips()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, UnloadedFileCase,
    ::testing::Values(
        UnloadedCase{"a gap", [](const auto&) {}, ""},
        UnloadedCase{"a folder", [](const auto& dir) { std::filesystem::create_directory(dir / "Clip0_2.TXT"); },
                     "Clip0_2.TXT in "},
        UnloadedCase{"a link to nothing",
                     [](const auto& dir) { std::filesystem::create_symlink(dir / "gone", dir / "Clip0_2.TXT"); },
                     "cannot be read (a symbolic link that leads nowhere"},
        UnloadedCase{"a sparse file over the bound",
                     [](const auto& dir) {
                         dir.Write("Clip0_2.TXT", "");
                         // 100ULL << 30 bytes is 100 × 1024 MB = 102400 MB, well over the 64 MB
                         // bound. The file only gets its size from the resize and is never written
                         // to that length.
                         std::filesystem::resize_file(dir / "Clip0_2.TXT", 100ULL << 30);
                     },
                     "is larger than 64 MB (102400 MB) and was not loaded, nor the clips after it"}));

TEST_F(SlotStoreTest, ALinkOfTheUsersToAClipKeptElsewhereIsLoadedAndStaysALink)
{
    ::testsupport::TempDir elsewhere("dotfiles");
    ::testsupport::WriteFile(elsewhere / "two", "b");
    dir.Write("Clip0_1.TXT", "a");
    std::filesystem::create_symlink(elsewhere / "two", dir / "Clip0_2.TXT");
    dir.Write("Clip0_3.TXT", "c");
    StartCapturing();
    // A link in the folder that leads to a regular file elsewhere is loaded like any other clip.
    EXPECT_EQ(List(), (Clips{"a", "b", "c"}));
    clipboard.Copy("d");
    store.CloseStore();
    // After the close the link is still a link and its target is untouched. The new clip took the
    // next number, 4.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Clip0_2.TXT"));
    EXPECT_EQ(::testsupport::ReadFile(elsewhere / "two"), "b");
    EXPECT_EQ(dir.Read("Clip0_4.TXT"), "d");
}

TEST_F(SlotStoreTest, AFailedWriteWritesNoLaterClipOfTheSlotUntilItSucceeds)
{
    StartCapturing();
    clipboard.Copy("one");
    {
        // 4096 bytes lets "one" through, but the 100000-byte clip fails. The limit is lifted at
        // the end of this block.
        FileSizeLimit limit(4096);
        clipboard.Copy(std::string(100000, 'b'));
        clipboard.Copy("small");
    }
    // Clip 3 on disk behind a missing clip 2 would never be loaded again.
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_2.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_3.TXT"));
    // The failure is told once, naming the file and the error text that the ignored SIGXFSZ
    // produces.
    EXPECT_EQ(desktop.told, (Clips{SaveFailedText(dir.path().string(), "Clip0_2.TXT: File too large")}));

    // With the limit gone, the next capture writes the held clips 2 and 3 along with the new clip
    // 4, and nothing is left unsaved.
    clipboard.Copy("after");
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), std::string(100000, 'b'));
    EXPECT_EQ(dir.Read("Clip0_3.TXT"), "small");
    EXPECT_EQ(dir.Read("Clip0_4.TXT"), "after");
    EXPECT_FALSE(store.HasUnsavedClips());
}

TEST_F(SlotStoreTest, AFileWhoseClipDidNotChangeIsNotWrittenAgain)
{
    for (const char* name : {"Clip0_1.TXT", "Clip0_2.TXT"}) {
        dir.Write(name, "kept");
        ASSERT_EQ(chmod(dir.File(name).c_str(), 0644), 0);
    }
    // Rewrites Clip0_2 with nine bytes that include a zero byte; the clip loaded from it is only
    // "kept".
    dir.Write("Clip0_2.TXT", std::string("kept\0tail", 9));
    struct stat before
    {};
    ASSERT_EQ(stat(dir.File("Clip0_1.TXT").c_str(), &before), 0);
    StartCapturing();
    clipboard.Copy("new");
    store.SwitchSlot(1);
    store.SwitchSlot(0);
    store.CloseStore();

    struct stat after
    {};
    ASSERT_EQ(stat(dir.File("Clip0_1.TXT").c_str(), &after), 0);
    // The same inode and the 0644 mode show that Clip0_1 was never written again, even across a
    // switch and a close.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0644u);
    // A file that holds more than its clip is written as the clip.
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "kept");
    EXPECT_EQ(dir.Read("Clip0_3.TXT"), "new");
}

TEST_F(SlotStoreTest, ACopyOverTheBoundIsNotTakenAndToldOnce)
{
    StartCapturing();
    const std::string huge(kMaxClipBytes + 1, 'x');
    clipboard.Copy(huge);
    // Two copies over the bound keep nothing and produce a single message between them.
    clipboard.Copy(huge + "y");
    EXPECT_EQ(store.clipCount(), 0);
    EXPECT_EQ(desktop.told, (Clips{"A copied text of 65 MB was not kept: Quillbox keeps clips of up to 64 MB."}));
    clipboard.Copy("small");
    EXPECT_EQ(List(), (Clips{"small"}));
}

TEST_F(SlotStoreTest, UnreadableClipFileEndsTheSlotLikeAMissingOne)
{
    dir.Write("Clip0_1.TXT", "a");
    // A folder at number 2 ends loading like a gap, so "c" is not loaded.
    std::filesystem::create_directory(dir / "Clip0_2.TXT");
    dir.Write("Clip0_3.TXT", "c");
    store.InitStore();
    EXPECT_EQ(List(), (Clips{"a"}));
}

TEST_F(SlotStoreTest, EmptyClipsAndZeroBytesSurviveTheRoundTrip)
{
    dir.Write("Clip1_1.TXT", std::string("before\0after", 12));
    dir.Write("Clip1_2.TXT", "");
    // Slot 1 is made current with its capture bit, 1 << 1 = 2, before the store is initialised.
    store.currentSlot = 1;
    store.newClipsMask = 2;
    store.InitStore();
    // A clip ends at its first zero byte, so "before\0after" loads as "before", and an empty file
    // loads as an empty clip.
    EXPECT_EQ(List(), (Clips{"before", ""}));

    // The empty clip is the second one, so this duplicate marks 113. The next copy is cut at its
    // zero byte to "x".
    clipboard.Copy(""); // a duplicate of the empty clip
    EXPECT_EQ(store.markedClip(), 113);
    clipboard.Copy(std::string("x\0y", 3));
    EXPECT_EQ(List(), (Clips{"before", "", "x"}));

    store.CloseStore();
    EXPECT_EQ(dir.Read("Clip1_1.TXT"), "before");
    EXPECT_EQ(dir.Read("Clip1_2.TXT"), "");
    EXPECT_EQ(dir.Read("Clip1_3.TXT"), "x");
    // After CloseStore the fake clipboard is no longer joined; test 661 shows initialising with
    // capture on sets it.
    EXPECT_FALSE(clipboard.joined);
}

TEST_F(SlotStoreTest, SwitchSavesTheOldSlotLoadsTheNewAndFollowsItsCaptureBit)
{
    dir.Write("Clip2_1.TXT", "two");
    StartCapturing(); // capture on for slot 0 only
    clipboard.Copy("zero");

    // Switching writes slot 0 to disk, loads slot 2 with no mark, and stops watching, because bit
    // 2 of the mask is clear.
    store.SwitchSlot(2);
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "zero");
    EXPECT_EQ(store.currentSlot, 2);
    EXPECT_EQ(List(), (Clips{"two"}));
    EXPECT_EQ(store.markedClip(), 0);
    EXPECT_FALSE(store.watching());
    EXPECT_TRUE(store.slotHasClips(0));
    EXPECT_TRUE(store.slotHasClips(2));
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 2 - 1 Clips");

    // Back to slot 0: watching again, and again not capturing what is on the clipboard.
    clipboard.contents = "copied meanwhile";
    // Watching starts again with slot 0's bit, but the text placed on the clipboard while away is
    // not captured.
    store.SwitchSlot(0);
    EXPECT_TRUE(store.watching());
    EXPECT_EQ(List(), (Clips{"zero"}));
}

TEST_F(SlotStoreTest, OpeningTheCurrentSlotDoesNothing)
{
    StartCapturing();
    clipboard.Copy("kept");
    const std::size_t tips = desktop.tips.size();
    // Switching to the slot already current does not reload it and does not refresh the tip.
    store.SwitchSlot(0);
    EXPECT_EQ(store.markedClip(), 112); // not reloaded, which would clear the mark
    EXPECT_EQ(desktop.tips.size(), tips);
}

TEST_F(SlotStoreTest, RemoveAllDeletesTheSlotsFilesAtOnce)
{
    dir.Write("Clip0_1.TXT", "a");
    dir.Write("Clip0_2.TXT", "b");
    store.InitStore();
    // The files go at once, not at the next save; after switching to slot 5, slot 0 shows no
    // clips.
    store.RemoveAllClips();
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_1.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_2.TXT"));
    store.SwitchSlot(5);
    EXPECT_FALSE(store.slotHasClips(0));
}

TEST_F(SlotStoreTest, EachCaptureIsOnDiskAtOnceAndRemovesRenumberTheFiles)
{
    StartCapturing();
    clipboard.Copy("one");
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "one");
    clipboard.Copy("two");
    clipboard.Copy("three");
    EXPECT_EQ(dir.Read("Clip0_3.TXT"), "three");

    // Removing the first clip renumbers the files straight away, and the now unused third file is
    // deleted.
    store.RemoveClip(112);
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "two");
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "three");
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip0_3.TXT"));
}

TEST_F(SlotStoreTest, OldEightBitClipsArePutBackAsTheirLettersAndTheirFilesKeepTheirBytes)
{
    const std::string cp1250("\xE8\xF8\x9A\x9E", 4); // "čřšž"
    dir.Write("Clip0_1.TXT", cp1250);
    dir.Write("Clip0_2.TXT", "plain");
    StartCapturing();

    // The old bytes are put on the clipboard as converted text, but on close the unchanged file
    // keeps its original bytes. After clip 113 ("plain") is removed, "new" moves to number 2.
    ASSERT_TRUE(store.PutClip(112));
    EXPECT_EQ(clipboard.written.back(), "čřšž");
    clipboard.Copy("new");
    store.RemoveClip(113);
    store.CloseStore();
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), cp1250);
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "new");
}

TEST_F(SlotStoreTest, TheNewestClipTakesOverAClipboardWhoseOwnerExited)
{
    StartCapturing();
    clipboard.Copy("older");
    clipboard.Copy("newest");
    // When the clipboard's owner exits, the newest clip is written back, is not captured again,
    // and capture stays armed.
    clipboard.OwnerExits();
    EXPECT_EQ(clipboard.written, (Clips{"newest"}));
    EXPECT_EQ(List(), (Clips{"older", "newest"})); // our own write is not captured again
    EXPECT_TRUE(store.captureArmed());

    // Never after a secret, even though the newest clip is no secret.
    clipboard.Copy("hunter2", true);
    // After a copy with the hint flag, an exiting owner gets nothing written back, so written
    // still holds one entry.
    clipboard.OwnerExits();
    EXPECT_EQ(clipboard.written.size(), 1U);

    // Capture off: the clipboard is left alone.
    clipboard.Copy("older");
    store.ToggleNewClips();
    clipboard.OwnerExits();
    EXPECT_EQ(clipboard.written.size(), 1U);
}

TEST_F(SlotStoreTest, AnOwnerThatNeverAnswersGivesNoClipAndTheNextCopyIsCaptured)
{
    StartCapturing();
    // A silent owner takes one request and never answers it. No clip results, and the next normal
    // copy is captured.
    clipboard.silentOwner = true;
    clipboard.Copy("never delivered");
    EXPECT_EQ(clipboard.requests, 1);
    EXPECT_EQ(store.clipCount(), 0);
    clipboard.silentOwner = false;
    clipboard.Copy("next");
    EXPECT_EQ(List(), (Clips{"next"}));
}

/// The store over a folder in memory that can refuse to be written.
class UnwritableFolderTest : public ::testing::Test
{
protected:
    // Initialises with capture on for slot 0, over a MemoryFolder that counts its writes and can
    // be set to refuse them.
    UnwritableFolderTest()
    {
        clipboard.store = &store;
        store.newClipsMask = 1;
        store.InitStore();
    }

    Clips List() const { return {store.ClipList().begin(), store.ClipList().end()}; }

    testing::MemoryFolder folder;
    FakeClipboard clipboard;
    FakeDesktop desktop;
    SlotStore store{clipboard, desktop, folder};
};

TEST_F(UnwritableFolderTest, WritesOnlyTheFilesACaptureChanges)
{
    for (int i = 1; i <= 3; ++i)
        clipboard.Copy("clip " + std::to_string(i));
    EXPECT_EQ(folder.writes, 3);
    clipboard.Copy("clip 2"); // a duplicate changes nothing
    EXPECT_EQ(folder.writes, 3);
    store.SwitchSlot(1); // a switch writes nothing that is on disk already, nor does a close
    store.SwitchSlot(0);
    EXPECT_EQ(folder.writes, 3);

    for (int i = 4; i <= 13; ++i)
        clipboard.Copy("clip " + std::to_string(i));
    // 4 to 12 one file each, then the thirteenth shifts all twelve.
    EXPECT_EQ(folder.writes, 3 + 9 + 12);
    EXPECT_EQ(folder.files["Clip0_1.TXT"], "clip 2");
    EXPECT_EQ(folder.files["Clip0_12.TXT"], "clip 13");
}

TEST_F(UnwritableFolderTest, FailedWritesAreToldOnceKeptInMemoryAndRetriedAtTheNextSave)
{
    clipboard.Copy("saved");
    folder.refuseWrites = true;
    clipboard.Copy("held 1");
    clipboard.Copy("held 2");
    // Only the first refused write is told. "held 2" fails silently and both clips stay in memory.
    EXPECT_EQ(desktop.told, (Clips{SaveFailedText("memory", "Clip0_2.TXT: Input/output error")}));
    EXPECT_TRUE(store.HasUnsavedClips());

    // Away and back: the slot comes from memory, not from its stale files.
    store.SwitchSlot(4);
    store.SwitchSlot(0);
    // The slot is rebuilt from the clips held in memory, not from the files that missed the last
    // writes.
    EXPECT_EQ(List(), (Clips{"saved", "held 1", "held 2"}));
    EXPECT_EQ(desktop.told.size(), 1U);

    folder.refuseWrites = false;
    // Once writes work again, saving on the switch writes every file, from Clip0_2 up, so no gap
    // is left.
    store.SwitchSlot(4); // the next save writes every file of the slot, without a gap
    EXPECT_FALSE(store.HasUnsavedClips());
    EXPECT_EQ(folder.files["Clip0_2.TXT"], "held 1");
    EXPECT_EQ(folder.files["Clip0_3.TXT"], "held 2");

    // A new failure after writing worked again is told again.
    store.SwitchSlot(0);
    folder.refuseWrites = true;
    clipboard.Copy("held 3");
    // A failure that follows a successful save is told again, which makes two messages in all.
    EXPECT_EQ(desktop.told.size(), 2U);
}

TEST_F(SlotStoreTest, SaveClipsToSlotCopiesTheListAndKeepsTheCurrentSlot)
{
    dir.Write("Clip4_1.TXT", "old 1");
    dir.Write("Clip4_2.TXT", "old 2");
    dir.Write("Clip0_1.TXT", "new");
    store.InitStore();
    EXPECT_TRUE(store.slotHasClips(4));
    EXPECT_FALSE(store.slotHasClips(7));

    // Slot 4 now holds exactly the current list: its first file is overwritten and its extra
    // second file is deleted. The current slot stays 0.
    store.SaveClipsToSlot(4);
    EXPECT_EQ(dir.Read("Clip4_1.TXT"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip4_2.TXT"));
    EXPECT_EQ(store.currentSlot, 0);
    EXPECT_EQ(List(), (Clips{"new"}));
}

TEST_F(SlotStoreTest, CaptureBitOfTheCurrentSlotStartsWatchingAtInit)
{
    store.currentSlot = 3;
    // Only bit 3 is set, which is slot 3's capture bit, so watching begins and the clipboard is
    // joined.
    store.newClipsMask = 1u << 3;
    store.InitStore();
    EXPECT_TRUE(store.watching());
    EXPECT_TRUE(clipboard.joined);
    EXPECT_EQ(store.StatusText(), "Quillbox - Slot 3 - 0 Clips");
}

} // namespace
} // namespace quillbox

namespace quillbox {
namespace {

TEST_F(SlotStoreTest, AFullSlotDropsItsOldestUnpinnedClipAndPinsMoveWithTheirClips)
{
    StartCapturing();
    CopyAll(Numbered(1, 12));
    // Pins are set by slot and by 1-based clip number; Pins()[slot] holds bit k-1 for clip k.
    store.SetPinned(0, 1, true);
    store.SetPinned(0, 3, true);
    clipboard.Copy("clip 13");
    // Clip 2 made room; clips 1 and 3 (now 1 and 2) keep their pins, the new clip has none.
    EXPECT_EQ(List(), (Clips{"clip 1", "clip 3", "clip 4", "clip 5", "clip 6", "clip 7", "clip 8", "clip 9", "clip 10",
                             "clip 11", "clip 12", "clip 13"}));
    // Clip 2, the oldest unpinned clip, made room. Clip 1 stays at place 1 (bit 0) and clip 3
    // moves to place 2 (bit 1), which gives 0b11.
    EXPECT_EQ(store.Pins()[0], 0b11);
    EXPECT_EQ(dir.Read("Clip0_2.TXT"), "clip 3");
    EXPECT_EQ(dir.Read("Clip0_12.TXT"), "clip 13");

    store.RemoveClip(ClipId(1));
    EXPECT_EQ(store.Pins()[0], 0b1) << "the pin of clip 3 moved with it to F1";

    // Twelve pinned clips: a copy is not kept, and the user is told once why.
    CopyAll({"clip 14"});
    for (int k = 1; k <= 12; ++k)
        store.SetPinned(0, k, true);
    const std::size_t told = desktop.told.size();
    CopyAll({"refused", "refused too"});
    // With all twelve pinned nothing can make room, so both copies are refused and one message
    // explains it.
    EXPECT_EQ(store.clipCount(), 12);
    EXPECT_EQ(List().back(), "clip 14");
    ASSERT_EQ(desktop.told.size(), told + 1);
    EXPECT_NE(desktop.told.back().find("twelve pinned clips"), std::string::npos);
}

TEST_F(SlotStoreTest, AClipOfAnotherSlotIsRemovedOrReplacedOnDiskWithTheGapClosed)
{
    for (int k = 1; k <= 3; ++k)
        dir.Write(ClipFileName(4, k), "four " + std::to_string(k));
    StartCapturing();
    // Slot 4 gets pins on clips 2 and 3 (0b110); the other slots get none.
    store.SetPins({0, 0, 0, 0, 0b110});

    store.RemoveFrom(4, 1);
    EXPECT_EQ(dir.Read("Clip4_1.TXT"), "four 2");
    EXPECT_EQ(dir.Read("Clip4_2.TXT"), "four 3");
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip4_3.TXT"));
    // Removing clip 1 of slot 4 closes the gap in both the files and the pins: 0b110 shifts down
    // to 0b11.
    EXPECT_EQ(store.Pins()[4], 0b11);

    // The replacement, like a copy, is cut at its zero byte. A clip number past the end of the
    // slot changes nothing.
    store.ReplaceClip(4, 2, std::string("edited\0tail", 11));
    EXPECT_EQ(dir.Read("Clip4_2.TXT"), "edited");
    store.RemoveFrom(4, 7); // no such clip
    EXPECT_EQ(store.SlotClips(4), (Clips{"four 2", "edited"}));

    // The current slot: the list and its file.
    CopyAll({"mine"});
    store.SetPinned(0, 1, true);
    // Saving the list to slot 5 carries slot 0's pin along with it.
    store.SaveClipsToSlot(5); // the pins go along with the list
    EXPECT_EQ(store.Pins()[5], 0b1);
    store.ReplaceClip(0, 1, "mine, edited");
    EXPECT_EQ(List(), (Clips{"mine, edited"}));
    EXPECT_EQ(dir.Read("Clip0_1.TXT"), "mine, edited");
    store.RemoveFrom(4, 1);
    store.RemoveFrom(4, 1);
    // Removing the last two clips of slot 4 clears its flag and deletes its remaining file.
    EXPECT_FALSE(store.slotHasClips(4));
    EXPECT_FALSE(std::filesystem::exists(dir / "Clip4_1.TXT"));
}

TEST_F(SlotStoreTest, IgnoredWindowsAndAPauseKeepCopiesOut)
{
    StartCapturing();
    store.ignoredClasses = {"KeePassXC"};
    clipboard.ownerClass = "keepassxc";
    clipboard.Copy("secret");
    // "keepassxc" matches the ignored "KeePassXC" whatever the case. The copier's class is still
    // recorded, and asking to ignore it again returns false.
    EXPECT_EQ(store.clipCount(), 0) << "classes compare without regard to case";
    EXPECT_EQ(store.LastCopier(), "keepassxc");
    EXPECT_FALSE(store.IgnoreLastCopier()) << "already ignored";

    clipboard.ownerClass = "Gimp";
    clipboard.Copy("from gimp");
    EXPECT_EQ(List(), (Clips{"from gimp"}));
    // The class is added as it was given, "Gimp", and later copies from it are not kept.
    EXPECT_TRUE(store.IgnoreLastCopier());
    clipboard.Copy("more from gimp");
    EXPECT_EQ(store.clipCount(), 1);
    EXPECT_EQ(store.ignoredClasses, (std::vector<std::string>{"KeePassXC", "Gimp"}));
    // A name the options line could not hold is not taken.
    clipboard.ownerClass = "a,b";
    clipboard.Copy("comma");
    // A class with a comma is refused for the ignore list, but its copy was still captured, which
    // brings the count to 2.
    EXPECT_FALSE(store.IgnoreLastCopier());

    clipboard.ownerClass.clear();
    // While paused, the tip shows the given end time and copies are not kept; resuming restores
    // the plain tip.
    store.PauseCapture("14:05");
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 2 Clips - capture paused until 14:05");
    clipboard.Copy("during the pause");
    EXPECT_EQ(store.clipCount(), 2);
    store.ResumeCapture();
    EXPECT_EQ(desktop.tips.back(), "Quillbox - Slot 0 - 2 Clips");
    clipboard.Copy("after the pause");
    EXPECT_EQ(List().back(), "after the pause");
}

TEST_F(SlotStoreTest, AHotkeyPasteSetsPrimaryOnlyWhenAsked)
{
    dir.Write("Clip0_1.TXT", "one");
    dir.Write("Clip2_1.TXT", std::string("\xE8", 1)); // "č" in CP1250
    store.InitStore();
    store.PasteClip(ClipId(1));
    store.PutClip(ClipId(1));
    // Without primaryOnPaste, neither a paste nor a put touches the primary selection.
    EXPECT_TRUE(clipboard.primary.empty());

    store.primaryOnPaste = true;
    store.PutClip(ClipId(1)); // a menu's choice is not a paste
    EXPECT_TRUE(clipboard.primary.empty());
    store.PasteClip(ClipId(1));
    store.PasteFrom(2, 1);
    EXPECT_EQ(clipboard.primary, (std::vector<std::string>{"one", "č"}));
    // With it, only pastes set primary. That includes PasteFrom for clip 1 of slot 2, converted
    // like other old 8-bit clips, and both pastes since the option was set count among the three.
    EXPECT_EQ(desktop.pastes, 3);
}

} // namespace
} // namespace quillbox
