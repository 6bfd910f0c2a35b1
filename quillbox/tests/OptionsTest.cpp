#include <quillbox/DiskFolder.h>
#include <quillbox/Options.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <ostream>

namespace quillbox {

void PrintTo(const Options& o, std::ostream* os)
{
    *os << "{hotkeys " << o.hotkeysOn << "/" << o.activeHotkey << ", mask " << o.newClipsMask << ", slotkeys "
        << o.slotkeysOn << "/" << o.activeSlotkey << ", slot " << o.currentSlot << "}";
}

namespace {

struct ParseCase
{
    const char* name;
    std::optional<std::string> file;
    Options expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseOptionsCase : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(ParseOptionsCase, Reads)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseOptions(c.file ? std::optional<std::string_view>(*c.file) : std::nullopt), c.expected);
}

const Options kEmptyFile{true, 0xFFFF, 5, false, 5, 0};

INSTANTIATE_TEST_SUITE_P(
    Files, ParseOptionsCase,
    ::testing::Values(
        ParseCase{"no file", std::nullopt, Options{}}, ParseCase{"only the section line", "[options]\r", kEmptyFile},
        ParseCase{"empty file", "", kEmptyFile},
        ParseCase{"as written",
                  "[options]\rHotkeys=False\rNew Clips=5\rActive Hotkey=4\rSlotkeys=True\rActive Slotkey=2\r"
                  "Current Slot=7\r",
                  Options{false, 5, 4, true, 2, 7}},
        ParseCase{"CR LF and LF line ends",
                  "[options]\r\nHotkeys=False\r\nNew Clips=5\nActive Hotkey=4\nSlotkeys=True\r\n"
                  "Active Slotkey=2\nCurrent Slot=7",
                  Options{false, 5, 4, true, 2, 7}},
        ParseCase{"keys not checked, only the text after the first =",
                  "x\rHotkeys=False\rwhatever=3=4\r4\rSlotkeys=True\rA=+3\rB=9\r",
                  Options{false, 0xFFFF, 4, true, 3, 9}},
        ParseCase{"lower case flags: hotkeys stay on, slot keys stay off",
                  "[options]\rHotkeys=false\rNew Clips=0\rActive Hotkey=1\rSlotkeys=true\r",
                  Options{true, 0, 1, false, 5, 0}},
        ParseCase{"out of range: choices become 5, slot becomes 0",
                  "[options]\rHotkeys=True\rNew Clips=-1\rActive Hotkey=0\rSlotkeys=True\rActive Slotkey=9\r"
                  "Current Slot=10\r",
                  Options{true, 0xFFFFFFFF, 5, true, 5, 0}},
        ParseCase{"unreadable numbers fall back",
                  "[options]\rHotkeys=True\rNew Clips=12x\rActive Hotkey= 2\rSlotkeys=False\r"
                  "Active Slotkey=99999999999\rCurrent Slot=\r",
                  Options{true, 0xFFFF, 5, false, 5, 0}},
        ParseCase{"damaged bytes", std::string("\0\xFF\r\xC3\r\r\r\r\r\r\r\r", 13),
                  Options{true, 0xFFFF, 5, false, 5, 0}}));

TEST(OptionsTest, WritesSevenLinesEachEndedByALoneCarriageReturn)
{
    const Options options{false, 65535, 4, true, 2, 3};
    EXPECT_EQ(FormatOptions(options), "[options]\rHotkeys=False\rNew Clips=65535\rActive Hotkey=4\r"
                                      "Slotkeys=True\rActive Slotkey=2\rCurrent Slot=3\r");
}

TEST(OptionsTest, FileRoundTripAndUnreadableFile)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    EXPECT_EQ(ReadOptions(folder), Options{});

    const Options options{true, 0x201, 3, false, 1, 9};
    ASSERT_TRUE(WriteOptions(folder, options));
    EXPECT_EQ(ReadOptions(folder), options);

    // There, but not a file that can be read: the values of an empty file.
    std::filesystem::remove(dir / kOptionsFileName);
    std::filesystem::create_directory(dir / kOptionsFileName);
    EXPECT_EQ(ReadOptions(folder), kEmptyFile);
    // Nor is a damaged file of 100 GB read into memory.
    std::filesystem::remove(dir / kOptionsFileName);
    ASSERT_TRUE(WriteOptions(folder, options));
    std::filesystem::resize_file(dir / kOptionsFileName, 100ULL << 30);
    EXPECT_EQ(ReadOptions(folder), kEmptyFile);
}

TEST(OptionsTest, AreReadThroughTheUsersOwnLink)
{
    testsupport::TempDir dir("quillbox");
    testsupport::TempDir dotfiles("dotfiles");
    const Options options{false, 0x4, 2, true, 3, 7};
    testsupport::WriteFile(dotfiles / "Quillbox.ini", FormatOptions(options));
    std::filesystem::create_symlink(dotfiles / "Quillbox.ini", dir / kOptionsFileName);
    DiskFolder folder(dir.path());
    EXPECT_EQ(ReadOptions(folder), options);
}

} // namespace
} // namespace quillbox
