/*
 * Checks PrivateProfile against real files in a temporary folder. It covers the integer parser
 * through a table of texts and results, reads with case-insensitive names and defaults, writes
 * that keep other lines and line endings, and batched writes that must equal single ones. Files
 * are made with WriteFile and compared byte for byte with ReadFile, so each expectation spells out
 * its exact line endings. Inodes show whether a file was replaced, and a parameterised suite puts
 * a folder, a device link, a FIFO or an oversize file under the name, skipping any the system
 * cannot make.
 */
#include <profile/PrivateProfile.h>

#include <gtest/gtest.h>
#include <testing/TempDir.h>

#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

// A failed stat is reported as a test failure and yields 0 from the zeroed struct.
ino_t InodeOf(const fs::path& file)
{
    struct stat st
    {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_ino;
}

// One row of the parser table; std::nullopt marks a text that must be rejected.
struct IntegerCase
{
    const char* text;
    std::optional<std::int32_t> expected;
};

// Lets gtest name a failing case by its text.
void PrintTo(const IntegerCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ParseProfileIntegerTest : public testing::TestWithParam<IntegerCase>
{};

TEST_P(ParseProfileIntegerTest, ReadsDecimalAndPrefixedHexadecimal)
{
    EXPECT_EQ(profile::ParseProfileInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

// "$F4240" is 1000000 in hexadecimal, "$80000018" has its top bit set and so comes out negative,
// "2147483648" is one past the 32-bit maximum, "$100000000" has nine digits, and "12abc" shows
// that trailing letters reject the whole text.
INSTANTIATE_TEST_SUITE_P(Cases, ParseProfileIntegerTest,
                         testing::Values(IntegerCase{"1000000", 1000000}, IntegerCase{" -5 ", -5},
                                         IntegerCase{"$F4240", 1000000}, IntegerCase{"0xff", 255},
                                         IntegerCase{"0XFF", 255}, IntegerCase{"$000000FF", 255},
                                         IntegerCase{"$80000018", static_cast<std::int32_t>(0x80000018u)},
                                         IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                                         IntegerCase{"2147483648", std::nullopt},
                                         IntegerCase{"$100000000", std::nullopt}, IntegerCase{"", std::nullopt},
                                         IntegerCase{"$", std::nullopt}, IntegerCase{"12abc", std::nullopt},
                                         IntegerCase{"1.5", std::nullopt}, IntegerCase{"clBlue", std::nullopt}));

TEST(PrivateProfileTest, ReadsKeysCaseInsensitivelyWithDefaultsForWhatIsMissing)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "a.ini";
    // CRLF endings, blanks around '=', a quoted value and a same-named key in another section test
    // trimming, quote removal and section scoping in one file.
    WriteFile(file, "[Port]\r\nPort = LPT2 \r\ninput=\"data links\"\r\n[view]\r\nshift=0.25\r\n[other]\r\nport=x\r\n");
    profile::PrivateProfile ini(file);
    EXPECT_EQ(ini.ReadString("port", "PORT", "LPT1"), "LPT2");
    EXPECT_EQ(ini.ReadString("PORT", "input", ""), "data links"); // quotes dropped as the platform does
    EXPECT_EQ(ini.ReadString("view", "shift", "0.1"), "0.25");
    EXPECT_EQ(ini.ReadString("view", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("nosection", "port", "dflt"), "dflt");
    // "LPT2" is not a number, so ReadInteger falls back to 7.
    EXPECT_EQ(ini.ReadInteger("port", "port", 7), 7); // not a number
    EXPECT_EQ(profile::PrivateProfile(dir.path() / "none.ini").ReadString("port", "port", "LPT1"), "LPT1");
}

TEST(PrivateProfileTest, LeadingIntegerReadsDigitsUpToTheFirstOtherCharacter)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "q.ini";
    // LF-only lines; "0x1" reads 0 because 'x' stops the digit scan, and "abc" reads 0 rather than
    // the fallback 1.
    WriteFile(file, "[huestep]\nsym=1\nvalidHTML=0x1\ntopmost=abc\nneg=-3z\n");
    profile::PrivateProfile ini(file);
    EXPECT_EQ(ini.ReadLeadingInteger("huestep", "sym", 0), 1);
    EXPECT_EQ(ini.ReadLeadingInteger("huestep", "validHTML", 1), 0);
    EXPECT_EQ(ini.ReadLeadingInteger("huestep", "topmost", 1), 0);
    EXPECT_EQ(ini.ReadLeadingInteger("huestep", "neg", 0), -3);
    EXPECT_EQ(ini.ReadLeadingInteger("huestep", "missing", 1), 1);
}

TEST(PrivateProfileTest, WriteKeepsEveryOtherLineAndTheFileLineEnds)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "b.ini";
    // A comment above the first section and a blank line between sections must both survive the
    // writes.
    WriteFile(file, "; comment\r\n[port]\r\nPORT=LPT1\r\nother=1\r\n\r\n[view]\r\nshift=0.1\r\n");
    profile::PrivateProfile ini(file);
    // "Port" matches "[port]", and the replaced line takes the caller's spelling of the key.
    ASSERT_TRUE(ini.WriteString("Port", "port", "LPT2"));
    // The new key lands after "other=1", above the blank line.
    ASSERT_TRUE(ini.WriteString("port", "input", "data links"));
    // A section absent from the file is appended at the end, with the file's CRLF endings.
    ASSERT_TRUE(ini.WriteString("names", "name0", "CLK"));
    EXPECT_EQ(ReadFile(file), "; comment\r\n[port]\r\nport=LPT2\r\nother=1\r\ninput=data links\r\n\r\n[view]\r\n"
                              "shift=0.1\r\n[names]\r\nname0=CLK\r\n");
}

TEST(PrivateProfileTest, DeleteKeyRemovesItFromItsSectionOnly)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "d.ini";
    // The section is spelled differently from the call, and the same key in [other] must stay.
    WriteFile(file, "[decoders]\r\ncount=1\r\nDecoder3=uart\r\n\r\n[other]\r\ndecoder3=kept\r\n");
    profile::PrivateProfile ini(file);
    ASSERT_TRUE(ini.DeleteKey("Decoders", "decoder3"));
    ASSERT_TRUE(ini.DeleteKey("decoders", "decoder4")); // not there: nothing to do
    EXPECT_EQ(ReadFile(file), "[decoders]\r\ncount=1\r\n\r\n[other]\r\ndecoder3=kept\r\n");
    // A missing file counts as success, and the delete must not create it.
    EXPECT_TRUE(profile::PrivateProfile(dir.path() / "missing.ini").DeleteKey("a", "b"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing.ini"));
}

TEST(PrivateProfileTest, WriteCreatesFileAndFolderAndReadsBack)
{
    testsupport::TempDir dir("profile-test");
    // The folder "sub" does not exist yet, so the write has to create it.
    const auto file = dir.path() / "sub" / "c.ini";
    profile::PrivateProfile ini(file);
    EXPECT_EQ(ini.State(), profile::ProfileFileState::Missing);
    // The text "$00123456" is read back through ReadInteger as hexadecimal 0x123456.
    ASSERT_TRUE(ini.WriteString("colors", "line0", "$00123456"));
    EXPECT_EQ(ini.State(), profile::ProfileFileState::Usable);
    EXPECT_EQ(ini.ReadInteger("COLORS", "LINE0", 0), 0x123456);
    // A new file gets LF endings and no byte-order mark.
    EXPECT_EQ(ReadFile(file), "[colors]\nline0=$00123456\n");
}

// Many values, one read and one rewrite: the same file as one write each, and no rewrite at all
// when nothing changes.
TEST(PrivateProfileTest, ManyValuesAreWrittenAtOnceAsOneByOne)
{
    testsupport::TempDir dir("profile-test");
    const std::string start = "; kept\r\n[Port]\r\nport=LPT1\r\n\r\n[view]\r\nshift=0.1\r\n";
    WriteFile(dir.path() / "one.ini", start);
    WriteFile(dir.path() / "all.ini", start);
    // "PORT" in section "port" replaces "port=LPT1" with the new spelling, and the two "trigger"
    // entries leave one section holding the last value.
    const std::vector<profile::ProfileEntry> entries{{"port", "PORT", "LPT2"},
                                                     {"port", "input", "data links"},
                                                     {"trigger", "enabled", "1"},
                                                     {"view", "shift", "0.25"},
                                                     {"trigger", "enabled", "0"}};
    profile::PrivateProfile one(dir.path() / "one.ini");
    for (const auto& e : entries)
        ASSERT_TRUE(one.WriteString(e.section, e.key, e.value));
    profile::PrivateProfile all(dir.path() / "all.ini");
    ASSERT_TRUE(all.WriteStrings(entries));
    EXPECT_EQ(ReadFile(dir.path() / "all.ini"), ReadFile(dir.path() / "one.ini"));
    EXPECT_EQ(ReadFile(dir.path() / "all.ini"), "; kept\r\n[Port]\r\nPORT=LPT2\r\ninput=data links\r\n\r\n"
                                                "[view]\r\nshift=0.25\r\n[trigger]\r\nenabled=0\r\n");

    // The same values again: the file is not replaced (a rename would give it a new inode).
    const ino_t before = InodeOf(dir.path() / "all.ini");
    // The same entries again produce the same bytes, so no rewrite happens.
    ASSERT_TRUE(all.WriteStrings(entries));
    EXPECT_EQ(InodeOf(dir.path() / "all.ini"), before);
}

// A dotfiles set-up: the settings file is a link of the user's into another folder.
TEST(PrivateProfileTest, IsReadAndWrittenThroughAUsersLink)
{
    testsupport::TempDir dir("profile-test");
    fs::create_directory(dir.path() / "dotfiles");
    WriteFile(dir.path() / "dotfiles" / "pravex.ini", "[port]\nport=LPT2\n");
    // The relative target resolves against the folder of the link.
    fs::create_symlink("dotfiles/pravex.ini", dir.path() / "pravex.ini");

    profile::PrivateProfile ini(dir.path() / "pravex.ini");
    EXPECT_EQ(ini.ReadString("port", "port", "LPT1"), "LPT2");
    ASSERT_TRUE(ini.WriteString("sampling", "delay", "5"));

    // The link must still be a link, with the new section written into its target.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "pravex.ini"));
    EXPECT_EQ(ReadFile(dir.path() / "dotfiles" / "pravex.ini"), "[port]\nport=LPT2\n[sampling]\ndelay=5\n");
}

TEST(PrivateProfileTest, WriteKeepsTheFileModeAndIsNotBlockedByALeftoverBesideIt)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "pravex.ini";
    WriteFile(file, "[port]\nport=LPT1\n");
    // Mode 0600 is set so the test can check that the rewrite keeps it.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // What an earlier, interrupted write under a fixed temporary name would have left.
    fs::create_directory(dir.path() / "pravex.ini.tmp");

    profile::PrivateProfile ini(file);
    // The write succeeds even with a folder under the ".tmp" name beside the file.
    ASSERT_TRUE(ini.WriteString("port", "port", "LPT2"));
    EXPECT_EQ(ReadFile(file), "[port]\nport=LPT2\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PrivateProfileTest, WriteToAnUnwritablePlaceFailsQuietly)
{
    testsupport::TempDir dir("profile-test");
    WriteFile(dir.path() / "file", "x");
    // No file can be created below a regular file, so the write must return false rather than
    // throw.
    profile::PrivateProfile ini(dir.path() / "file" / "d.ini"); // a file stands where the folder should be
    EXPECT_FALSE(ini.WriteString("a", "b", "c"));
}

// Whatever stands under the file's name, reading gives the defaults and writing fails cleanly:
// nothing throws, nothing blocks, nothing is read without end, and nothing is overwritten.
struct UnreadableCase
{
    // Used as the test name through the name generator below.
    const char* name;
    // Puts the thing under `file`; false when this system cannot have it.
    bool (*make)(const fs::path& file);
    profile::ProfileFileState state;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableFileTest : public testing::TestWithParam<UnreadableCase>
{};

TEST_P(UnreadableFileTest, ReadsDefaultsAndRefusesToWrite)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "pravex.ini";
    if (!GetParam().make(file)) {
        GTEST_SKIP() << "not available here";
    }
    // symlink_status looks at the name itself, so a link to /dev/zero is compared as a link and
    // not as its target.
    const auto before = fs::symlink_status(file).type();
    profile::PrivateProfile ini(file);
    EXPECT_EQ(ini.State(), GetParam().state);
    EXPECT_EQ(ini.ReadString("port", "port", "LPT1"), "LPT1");
    EXPECT_EQ(ini.ReadInteger("sampling", "delay", 7), 7);
    EXPECT_EQ(ini.ReadLeadingInteger("sampling", "delay", 7), 7);
    EXPECT_FALSE(ini.Find("port", "port"));
    EXPECT_FALSE(ini.WriteString("port", "port", "LPT2"));
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    // A refused write must leave no temporary file beside the name.
    EXPECT_FALSE(fs::exists(dir.path() / "pravex.ini.tmp"));
}

// The header and key sit at the start, but 1 MiB of ';' plus those lines exceeds kMaxProfileSize,
// so the file must be refused whole.
const std::string kBigProfile = "[port]\nport=LPT2\n" + std::string(1u << 20, ';') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFileTest,
    testing::Values(UnreadableCase{"Folder", [](const fs::path& file) { return fs::create_directory(file); },
                                   profile::ProfileFileState::NotRegular},
                    // A folder that holds the very key the reader looks for must not be mistaken for a file.
                    UnreadableCase{"FolderWithContent",
                                   [](const fs::path& file) {
                                       // The folder holds a file with the very key read below, so
                                       // any read through the folder would give "LPT2" instead of
                                       // the default.
                                       fs::create_directory(file);
                                       WriteFile(file / "x", "[port]\nport=LPT2\n");
                                       return true;
                                   },
                                   profile::ProfileFileState::NotRegular},
                    UnreadableCase{"ZeroDevice",
                                   [](const fs::path& file) {
                                       std::error_code ec;
                                       fs::create_symlink("/dev/zero", file, ec);
                                       // Skipped where the link cannot be made or the device does
                                       // not exist.
                                       return !ec && fs::is_character_file("/dev/zero");
                                   },
                                   profile::ProfileFileState::NotRegular},
                    UnreadableCase{"Fifo", [](const fs::path& file) { return mkfifo(file.c_str(), 0600) == 0; },
                                   profile::ProfileFileState::NotRegular},
                    // Larger than any settings file: not read, and not replaced by a one-key file either.
                    UnreadableCase{"Oversize",
                                   [](const fs::path& file) {
                                       WriteFile(file, kBigProfile);
                                       return true;
                                   },
                                   profile::ProfileFileState::TooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivateProfileTest, OversizeFileIsLeftUntouchedByAWrite)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "big.ini";
    WriteFile(file, kBigProfile);
    // The write must fail and leave every byte of the oversize file in place.
    EXPECT_FALSE(profile::PrivateProfile(file).WriteString("port", "port", "LPT1"));
    EXPECT_EQ(ReadFile(file), kBigProfile);
}

TEST(PrivateProfileTest, ReadsTheDeviceFileByItsOwnNameAsMissing)
{
    if (!fs::is_character_file("/dev/zero")) {
        GTEST_SKIP() << "no /dev/zero";
    }
    // Reading the device directly must give the default rather than read without end.
    EXPECT_EQ(profile::PrivateProfile("/dev/zero").ReadString("port", "port", "LPT1"), "LPT1");
}

TEST(PrivateProfileTest, ByteOrderMarkIsIgnoredOnReadAndKeptOnWrite)
{
    testsupport::TempDir dir("profile-test");
    const auto file = dir.path() / "bom.ini";
    // A byte-order mark followed by CRLF lines; the rewrite must keep both.
    WriteFile(file, "\xEF\xBB\xBF[port]\r\nport=LPT2\r\n");
    profile::PrivateProfile ini(file);
    EXPECT_EQ(ini.ReadString("port", "port", "LPT1"), "LPT2");
    ASSERT_TRUE(ini.WriteString("port", "input", "data links"));
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF[port]\r\nport=LPT2\r\ninput=data links\r\n");
}

} // namespace
