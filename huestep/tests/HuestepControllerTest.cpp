/*
 * Drives HuestepController through Start and its click methods, with a FakeClipboard and a prompt
 * recorder in place of real dialogs, over a fresh temporary folder for each test. Each test builds
 * HuestepOptions over that folder and hands it, with the fixture's clipboard and prompts, to a
 * controller. It calls Start, then edits the public boxes and state as a user would and clicks.
 * Results are read in three places: the boxes and state, what the clipboard and prompts recorded,
 * and the keys read back from QUENTARO.INI through PrivateProfile.
 */
#include <huestep/HuestepController.h>

#include <huestep/Graphemes.h>
#include <platform/FakeClipboard.h>
#include <testing/TempDir.h>
#include <text/Utf8.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace huestep {
namespace {

// Returns the last user-perceived character of text as its own string, or an empty string when
// there is none; DumpLimitTest builds its expected closing tag from it, so a character cut in half
// at the limit fails the check.
std::u32string SplitGraphemesLast(std::u32string_view text)
{
    const auto pieces = SplitGraphemes(text);
    return pieces.empty() ? std::u32string() : std::u32string(pieces.back());
}

// Records the dialogs instead of showing them, in call order; ChooseColor answers with whatever
// chooserAnswer holds at the moment of the call, so a test sets that field before clicking.
class RecordingPrompts : public HuestepPrompts
{
public:
    std::vector<std::string> errors;
    std::vector<Rgb> chooserStarts;
    std::optional<Rgb> chooserAnswer; // nullopt: the user cancels
    std::vector<std::string> aboutCaptions;

    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::optional<Rgb> ChooseColor(Rgb initial) override
    {
        chooserStarts.push_back(initial);
        return chooserAnswer;
    }
    void ShowAbout(const std::string& caption, const std::string&) override { aboutCaptions.push_back(caption); }
};

class HuestepControllerTest : public ::testing::Test
{
protected:
    // Every test starts with "Hello" on the clipboard, so Start has text to show unless a test
    // replaces it first.
    HuestepControllerTest() { clipboard.content = "Hello"; }

    std::filesystem::path IniPath() const { return m_folder / "QUENTARO.INI"; }

    void WriteIni(const std::string& text) const { testsupport::WriteFile(IniPath(), text); }

    // Reads a key of the "huestep" section back from the options file; nullopt means the key was
    // never written, which tests use to prove a click stored nothing.
    std::optional<std::string> Key(const char* key) const
    {
        return profile::PrivateProfile(IniPath()).Find("huestep", key);
    }

    // Declared before m_folder, and members initialise in declaration order, so the folder exists
    // when m_folder copies its path.
    testsupport::TempDir m_dir{"huestep-controller"};
    const std::filesystem::path m_folder = m_dir.path();
    platform::FakeClipboard clipboard;
    RecordingPrompts prompts;
};

TEST_F(HuestepControllerTest, StartWithoutOptionsFileUsesDefaults)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();

    EXPECT_EQ(controller.boxes.color1Text, U"#000000");
    EXPECT_EQ(controller.boxes.color2Text, U"#000000");
    EXPECT_FALSE(controller.boxes.symmetrical);
    EXPECT_TRUE(controller.state.validHtml);
    EXPECT_TRUE(controller.state.stayOnTop);
    EXPECT_EQ(controller.boxes.text, U"Hello");
    EXPECT_FALSE(std::filesystem::exists(IniPath())) << "starting must not write the options";
}

// Integers read as their leading digits; colours through the colour-text reader.
TEST_F(HuestepControllerTest, StartReadsOptionsAsTheProfileFunctionsDo)
{
    // Section and key names differ in case from those Key reads, and each value is odd in its own
    // way: "#abc" is padded on the right to #ABC000, "12" without a hash gives #120000, "2x" reads
    // as 2 and so true, and "no" has no leading digits and reads as 0.
    WriteIni("[HUESTEP]\nC1=#abc\nc2=12\nsym=2x\nvalidHTML=no\ntopmost=0\n");
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();

    EXPECT_EQ(controller.boxes.color1Text, U"#ABC000");
    EXPECT_EQ(controller.state.color1, (Rgb{0xAB, 0xC0, 0x00}));
    EXPECT_EQ(controller.boxes.color2Text, U"#120000");
    EXPECT_TRUE(controller.boxes.symmetrical);
    EXPECT_FALSE(controller.state.validHtml);
    EXPECT_FALSE(controller.state.stayOnTop);
}

// One clipboard situation, with the text box content expected after Start and after a lone
// ReloadClick; name labels the case in output and in the generated test name.
struct ClipboardCase
{
    const char* name;
    platform::ClipboardText clip; // opened false: the clipboard cannot be opened
    std::u32string atStart;
    std::u32string atReload;

    friend void PrintTo(const ClipboardCase& c, std::ostream* os) { *os << c.name; }
};

class ClipboardTextTest : public HuestepControllerTest, public ::testing::WithParamInterface<ClipboardCase>
{};

// Start falls back to the sample text for an empty or over-long text; "Reload" shows nothing then.
TEST_P(ClipboardTextTest, StartAndReloadFillTheTextBox)
{
    const ClipboardCase& c = GetParam();
    clipboard.openFails = !c.clip.opened;
    clipboard.content = c.clip.hasText ? std::optional(c.clip.text) : std::nullopt;
    HuestepOptions options(m_folder);

    // Start and ReloadClick are checked on separate controllers over the same options and
    // clipboard; the reloaded one is never started, and its box is pre-filled so the check proves
    // Reload overwrites it, even with an empty string.
    HuestepController started(options, clipboard, prompts);
    started.Start();
    EXPECT_EQ(started.boxes.text, c.atStart);

    HuestepController reloaded(options, clipboard, prompts);
    reloaded.boxes.text = U"typed before";
    reloaded.ReloadClick();
    EXPECT_EQ(reloaded.boxes.text, c.atReload);
}

const std::u32string kSample = HuestepController::kSampleText;
// One code point per character here, so exactly at the limit and one over it mean the same in code
// points and in characters.
const std::u32string kLongest(HuestepController::kInputTextMax, U'x');
const std::u32string kTooLong(HuestepController::kInputTextMax + 1, U'x');

// `count` letters with a combining accent each: twice as many code points as characters.
std::u32string Accented(std::size_t count)
{
    std::u32string text;
    for (std::size_t i = 0; i < count; ++i)
        text += U"e\u0301";
    return text;
}
// kInputTextMax characters but twice as many code points; the LongestInClusters case keeps it
// whole, so the limit counts characters.
const std::u32string kLongestAccented = Accented(HuestepController::kInputTextMax);

// Filled one case at a time: GCC 12 at -O2 takes the strings of brace-initialised lists of these
// aggregates (in Values() or an initializer list) for uninitialised when they are destroyed.
std::vector<ClipboardCase> ClipboardCases()
{
    std::vector<ClipboardCase> cases;
    const auto add = [&cases](const char* name, bool opened, bool hasText, const std::string& clip,
                              const std::u32string& atStart, const std::u32string& atReload) {
        ClipboardCase& c = cases.emplace_back();
        c.name = name;
        c.clip.opened = opened;
        c.clip.hasText = hasText;
        c.clip.text = clip;
        c.atStart = atStart;
        c.atReload = atReload;
    };
    add("Text", true, true, "Hello", U"Hello", U"Hello");
    add("Utf8Text", true, true, "A\xC5\xBE\xE2\x82\xAC", U"A\u017E\u20AC", U"A\u017E\u20AC");
    add("NoText", true, false, "", kSample, kSample);
    // An empty or over-long text gives the sample at Start but an empty box at Reload, while no
    // text at all gives the sample in both.
    add("EmptyText", true, true, "", kSample, U"");
    add("Longest", true, true, text::EncodeUtf8(kLongest), kLongest, kLongest);
    add("TooLong", true, true, text::EncodeUtf8(kTooLong), kSample, U"");
    add("LongestInClusters", true, true, text::EncodeUtf8(kLongestAccented), kLongestAccented, kLongestAccented);
    add("TooLongInClusters", true, true, text::EncodeUtf8(kLongestAccented + U"e\u0301"), kSample, U"");
    // A clipboard that cannot be opened leaves the box empty on both paths, with no fallback to
    // the sample.
    add("CannotOpen", false, false, "", U"", U"");
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardTextTest, ::testing::ValuesIn(ClipboardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HuestepControllerTest, DumpHtmlPutsHtmlOnClipboardAndNormalisesColourBoxesWithoutStoringThem)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.color1Text = U"";
    controller.boxes.color2Text = U"ff";
    controller.boxes.text = U"a<c";

    EXPECT_TRUE(controller.DumpHtmlClick());

    EXPECT_EQ(controller.boxes.color1Text, U"#000000");
    EXPECT_EQ(controller.boxes.color2Text, U"#FF0000");
    // Three characters from #000000 to #FF0000 put the middle one halfway, 0xFF / 2 giving 0x7F;
    // the default form quotes the colour, closes every tag and escapes "<" as &lt;.
    EXPECT_THAT(clipboard.writes,
                ::testing::ElementsAre("<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#7F0000\">&lt;</FONT>"
                                       "<FONT COLOR=\"#FF0000\">c</FONT>"));
    EXPECT_TRUE(prompts.errors.empty());
    // The boxes were normalised in place, yet neither colour is stored.
    EXPECT_FALSE(Key("c1"));
    EXPECT_FALSE(Key("c2"));
}

TEST_F(HuestepControllerTest, DumpHtmlOfTwoCharactersShowsTheMessageAndLeavesClipboardAlone)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.text = U"ab";

    EXPECT_FALSE(controller.DumpHtmlClick());

    EXPECT_THAT(prompts.errors, ::testing::ElementsAre("At least three characters needed!"));
    EXPECT_TRUE(clipboard.writes.empty());
}

TEST_F(HuestepControllerTest, DumpHtmlDropsTheResultSilentlyWhenTheClipboardCannotBeOpened)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.text = U"abc";
    clipboard.openFails = true;

    // A clipboard that fails to open is no error: the click still succeeds and the HTML stays in
    // state.htmlOut, with nothing written and no message.
    EXPECT_TRUE(controller.DumpHtmlClick());
    EXPECT_FALSE(controller.state.htmlOut.empty());
    EXPECT_TRUE(clipboard.writes.empty());
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(HuestepControllerTest, DumpHtmlColoursAtMost2046Characters)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.text = std::u32string(3000, U'x');
    controller.boxes.color2Text = U"FF0000";
    controller.ValidHtmlClick(); // the loose form: one tag a character

    ASSERT_TRUE(controller.DumpHtmlClick());
    ASSERT_EQ(clipboard.writes.size(), 1u);
    const std::string& html = clipboard.writes.back();
    EXPECT_EQ(controller.state.inputText.size(), 2046u);
    // The last character coloured is the end colour: the gradient spans the 2046 kept characters.
    EXPECT_TRUE(html.ends_with("<FONT COLOR=#FF0000>x</FONT>"));
    const std::string tag = "<FONT COLOR=";
    std::size_t tags = 0;
    // Searching again from one past each match counts every occurrence once.
    for (auto at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1))
        ++tags;
    EXPECT_EQ(tags, 2046u);
}

// Expected outcome of a dump: how many code points state.inputText keeps, and how many opening
// tags, one per kept character, the HTML holds.
struct DumpCase
{
    const char* name;
    std::u32string text;
    std::size_t keptCodePoints; // 0: the message instead
    std::size_t tags;

    friend void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }
};

class DumpLimitTest : public HuestepControllerTest, public ::testing::WithParamInterface<DumpCase>
{};

// The three-character minimum and the 2046-character maximum count user-perceived characters.
TEST_P(DumpLimitTest, CountsUserPerceivedCharacters)
{
    const DumpCase& c = GetParam();
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.text = c.text;
    controller.boxes.color2Text = U"FF0000";
    controller.ValidHtmlClick(); // the loose form: one tag a character

    if (c.keptCodePoints == 0) {
        EXPECT_FALSE(controller.DumpHtmlClick());
        EXPECT_THAT(prompts.errors, ::testing::ElementsAre("At least three characters needed!"));
        EXPECT_TRUE(clipboard.writes.empty());
        return;
    }
    ASSERT_TRUE(controller.DumpHtmlClick());
    EXPECT_TRUE(prompts.errors.empty());
    // The kept text is a prefix cut at a character boundary, so its code point count can be twice
    // its character count.
    EXPECT_EQ(controller.state.inputText, c.text.substr(0, c.keptCodePoints));
    ASSERT_EQ(clipboard.writes.size(), 1u);
    const std::string& html = clipboard.writes.back();
    const std::string tag = "<FONT COLOR=";
    std::size_t tags = 0;
    for (auto at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1))
        ++tags;
    EXPECT_EQ(tags, c.tags);
    // The last character kept is whole and carries the end colour.
    EXPECT_TRUE(html.ends_with("<FONT COLOR=#FF0000>" +
                               text::EncodeUtf8(SplitGraphemesLast(controller.state.inputText)) + "</FONT>"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpLimitTest,
    ::testing::Values(DumpCase{"ThreeCodePointsTwoCharacters", U"ae\u0301", 0, 0},
                      DumpCase{"TwoEmojiSequences", U"\U0001F44D\U0001F3FD\U0001F1E8\U0001F1FF", 0, 0},
                      DumpCase{"ThreeClusters", U"e\u0301\U0001F44D\U0001F3FD\U0001F1E8\U0001F1FF", 6, 3},
                      DumpCase{"2047Accented", Accented(2047), 2 * 2046, 2046},
                      DumpCase{"2046Accented", Accented(2046), 2 * 2046, 2046}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HuestepControllerTest, CancellingTheColourDialogGivesBlackAndStoresIt)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.color2Text = U"#123456";

    // chooserAnswer is unset, so the chooser answers nullopt as a cancel would.
    controller.Color2Click();

    ASSERT_EQ(prompts.chooserStarts.size(), 1u);
    EXPECT_EQ(prompts.chooserStarts[0], (Rgb{0x12, 0x34, 0x56})) << "the dialog starts at the typed colour";
    // Cancelling is not ignored: the colour becomes black and is stored under c2 only.
    EXPECT_EQ(controller.boxes.color2Text, U"#000000");
    EXPECT_EQ(Key("c2"), "#000000");
    EXPECT_FALSE(Key("c1"));
}

TEST_F(HuestepControllerTest, ChosenColourGoesToItsBoxAndKey)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    prompts.chooserAnswer = Rgb{0xFF, 0x80, 0x00};

    controller.Color1Click();

    EXPECT_EQ(controller.boxes.color1Text, U"#FF8000");
    EXPECT_EQ(controller.state.color1, (Rgb{0xFF, 0x80, 0x00}));
    EXPECT_EQ(Key("c1"), "#FF8000");
}

TEST_F(HuestepControllerTest, SwapTwiceRestoresBothColoursAndRewritesBothKeys)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.color1Text = U"#102030"; // typed, not yet stored
    controller.boxes.color2Text = U"abc";

    // The swap parses both boxes first, so "abc" arrives in color1 as #ABC000, and writes both
    // keys although neither was stored before.
    controller.SwapColorsClick();
    EXPECT_EQ(controller.boxes.color1Text, U"#ABC000");
    EXPECT_EQ(controller.boxes.color2Text, U"#102030");
    EXPECT_EQ(Key("c1"), "#ABC000");
    EXPECT_EQ(Key("c2"), "#102030");

    WriteIni("[huestep]\n"); // so the second swap must write both keys again
    controller.SwapColorsClick();
    EXPECT_EQ(controller.boxes.color1Text, U"#102030");
    EXPECT_EQ(controller.boxes.color2Text, U"#ABC000");
    EXPECT_EQ(Key("c1"), "#102030");
    EXPECT_EQ(Key("c2"), "#ABC000");
}

TEST_F(HuestepControllerTest, FlagsAreStoredOnlyAtQuitAndReadBackAtTheNextStart)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.boxes.symmetrical = true;
    // Both flags default to on, so one click each turns them off; none of these steps writes the
    // options file.
    controller.StayOnTopClick();
    controller.ValidHtmlClick();
    controller.boxes.text = U"abc";
    controller.DumpHtmlClick();
    EXPECT_FALSE(std::filesystem::exists(IniPath()));

    controller.QuitClick();
    EXPECT_EQ(Key("sym"), "1");
    EXPECT_EQ(Key("validHTML"), "0");
    EXPECT_EQ(Key("topmost"), "0");

    // A new controller over the same options reads the flags back at Start.
    HuestepController next(options, clipboard, prompts);
    next.Start();
    EXPECT_TRUE(next.boxes.symmetrical);
    EXPECT_FALSE(next.state.validHtml);
    EXPECT_FALSE(next.state.stayOnTop);
}

TEST_F(HuestepControllerTest, ClearEmptiesTheTextAndAboutShowsItsCaption)
{
    HuestepOptions options(m_folder);
    HuestepController controller(options, clipboard, prompts);
    controller.Start();
    controller.ClearClick();
    EXPECT_TRUE(controller.boxes.text.empty());

    controller.AboutClick();
    ASSERT_EQ(prompts.aboutCaptions.size(), 1u);
    // Only the opening words of the caption handed to ShowAbout are checked.
    EXPECT_TRUE(prompts.aboutCaptions[0].starts_with("No Fatal Errors"));
}

} // namespace
} // namespace huestep
