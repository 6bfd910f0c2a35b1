/*
 * Checks how Options are parsed, formatted, and read from and written to a DiskFolder. The file
 * starts with seven lines read by position, each ended by a lone CR, followed by named keys for
 * pins, ignored window classes and PRIMARY on paste. A missing file gives Options{}. An empty,
 * damaged or unreadable file gives the separate defaults kEmptyFile, and each bad value falls back
 * on its own.
 */
#include <quillbox/DiskFolder.h>
#include <quillbox/Options.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <ostream>

namespace quillbox {

// Defined in namespace quillbox so gtest finds it by argument-dependent lookup; it prints only the
// six positional values.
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
    // A missing file is passed as nullopt, which differs from an empty string.
    EXPECT_EQ(ParseOptions(c.file ? std::optional<std::string_view>(*c.file) : std::nullopt), c.expected);
}

// In field order: hotkeys on, new-clips mask 0xFFFF, hotkey choice 5, slot keys off, slot-key
// choice 5, slot 0; these are what an empty file gives, unlike Options{}.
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
    // The lone CR after every line, including the last, is part of the format.
    EXPECT_EQ(FormatOptions(options), "[options]\rHotkeys=False\rNew Clips=65535\rActive Hotkey=4\r"
                                      "Slotkeys=True\rActive Slotkey=2\rCurrent Slot=3\r");
}

TEST(OptionsTest, FileRoundTripAndUnreadableFile)
{
    testsupport::TempDir dir("quillbox");
    DiskFolder folder(dir.path());
    // A folder with no options file gives Options{}.
    EXPECT_EQ(ReadOptions(folder), Options{});

    const Options options{true, 0x201, 3, false, 1, 9};
    ASSERT_TRUE(WriteOptions(folder, options));
    EXPECT_EQ(ReadOptions(folder), options);

    // There, but not a file that can be read: the values of an empty file.
    std::filesystem::remove(dir / kOptionsFileName);
    std::filesystem::create_directory(dir / kOptionsFileName);
    // A directory at the file's name cannot be read, which gives the empty-file values, not
    // Options{}.
    EXPECT_EQ(ReadOptions(folder), kEmptyFile);
    // Nor is a damaged file of 100 GB read into memory.
    std::filesystem::remove(dir / kOptionsFileName);
    ASSERT_TRUE(WriteOptions(folder, options));
    // 100ULL << 30 grows the file to 100 GiB; ReadOptions must refuse it by size and fall back to
    // the empty-file values.
    std::filesystem::resize_file(dir / kOptionsFileName, 100ULL << 30);
    EXPECT_EQ(ReadOptions(folder), kEmptyFile);
}

TEST(OptionsTest, AreReadThroughTheUsersOwnLink)
{
    testsupport::TempDir dir("quillbox");
    testsupport::TempDir dotfiles("dotfiles");
    const Options options{false, 0x4, 2, true, 3, 7};
    testsupport::WriteFile(dotfiles / "Quillbox.ini", FormatOptions(options));
    // The link belongs to the user running the test, so DiskFolder follows it.
    std::filesystem::create_symlink(dotfiles / "Quillbox.ini", dir / kOptionsFileName);
    DiskFolder folder(dir.path());
    EXPECT_EQ(ReadOptions(folder), options);
}

} // namespace
} // namespace quillbox

namespace quillbox {
namespace {

TEST(OptionsLaterKeys, FollowTheSevenLinesWhereOlderCopiesDoNotLookAndReadBack)
{
    Options options;
    options.hotkeysOn = true;
    options.activeHotkey = 5;
    options.activeSlotkey = 5;
    // Each slot's pins are a bit mask in which bit k marks clip k + 1: 0b1001 is clips 1 and 4,
    // and 0x800 (bit 11) is clip 12, written as "0:1,4;7:12".
    options.pins[0] = 0b1001;
    options.pins[7] = 0x800;
    options.ignoredClasses = {"KeePassXC", "Gimp"};
    options.primaryOnPaste = true;
    const std::string file = FormatOptions(options);
    EXPECT_EQ(file, "[options]\rHotkeys=True\rNew Clips=0\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\r"
                    "Current Slot=0\rPins=0:1,4;7:12\rIgnore Windows=KeePassXC,Gimp\rPrimary on Paste=True\r");
    EXPECT_EQ(ParseOptions(file), options);

    // What a reader of the seven lines alone makes of the file is what it made of them before.
    Options seven = options;
    seven.pins = {};
    seven.ignoredClasses.clear();
    seven.primaryOnPaste = false;
    // The prefix as long as the seven-line file alone must parse exactly as that file did, so the
    // later keys change nothing for a reader of the first seven lines.
    EXPECT_EQ(ParseOptions(file.substr(0, FormatOptions(seven).size())), seven);
}

TEST(OptionsLaterKeys, DamagedOrMissingValuesFallBackPieceByPiece)
{
    // Seven empty CR LF lines fill the positional part, so everything after them is looked up by
    // key.
    const std::string seven = "[options]\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    // Keys after the seven are found by name in any case and order; pieces that do not read are passed over.
    const Options options = ParseOptions(seven + "primary on paste=true\r\nIGNORE WINDOWS= a , ,b\r\n"
                                                 "Pins=x;11:3;2:0,13,5;4\r\nno equals sign\r\n");
    // In Pins, "x" and "4" have no slot, slot 11 is beyond the ten, and clips 0 and 13 are
    // dropped, leaving clip 5 of slot 2 as bit 4 (0b10000).
    EXPECT_EQ(options.pins, (std::array<std::uint16_t, 10>{0, 0, 0b10000}));
    // Names are trimmed of spaces, and the empty piece between the commas is skipped.
    EXPECT_EQ(options.ignoredClasses, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(options.primaryOnPaste);
    // A short file has no later lines: the seven count by position, the eighth must not be one of them.
    EXPECT_EQ(ParseOptions("[options]\rPins=0:1\r").pins, (std::array<std::uint16_t, 10>{}));
}

} // namespace
} // namespace quillbox
