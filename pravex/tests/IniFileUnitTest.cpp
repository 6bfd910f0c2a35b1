/*
 * Tests how settings, colours, line names and the decoder stack are read from and written to
 * pravex.ini in the folder held in State.WinDir. The fixture gives each test a fresh temporary
 * folder. Put plants single keys through PrivateProfile, and LoadSettings, LoadColors or
 * LoadDecoderSetup read them into an Analyzer. Saves go through SaveSettings, SaveColors and
 * SaveDecoderSetup. They are checked in the file's raw text, through PrivateProfile reads, or by
 * loading into a second Analyzer pointed at the same folder. ReplacementsOfTheFile watches the
 * folder with inotify to count how often a save renames a new pravex.ini into place.
 */
#include "CommaLocale.h"
#include <pravex/IniFileUnit.h>
#include <testing/TempDir.h>

#include <profile/PrivateProfile.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace pravex {
namespace {

// Each test gets an empty temporary folder and an Analyzer whose WinDir points at it, so every
// load and save touches only that folder's pravex.ini.
class IniFileUnitTest : public ::testing::Test
{
protected:
    // WinDir is set here, before any test body runs, because every load and save looks for
    // pravex.ini under it.
    IniFileUnitTest() { analyzer.State.WinDir = dir.path(); }

    // Opens a new PrivateProfile on each call, so several Put calls build up one file key by key;
    // the decoder cases below rely on earlier keys staying beside the new one.
    void Put(const char* section, const char* key, const char* value)
    {
        profile::PrivateProfile(dir / "pravex.ini").WriteString(section, key, value);
    }

    testsupport::TempDir dir;
    Analyzer analyzer;
};

TEST_F(IniFileUnitTest, MissingFileGivesTheDefaults)
{
    // Start from values that differ from every default, so a default that is not applied shows.
    auto& s = analyzer.Settings;
    // Positional aggregate in the struct's field order; each value differs from the default it is
    // compared with below, so a field the load leaves untouched fails its check instead of passing
    // by chance.
    s = AnalyzerSettings{
        kLpt2Base, InputMode::DataLines, 9, 5, 0.5, 9, 9, true, 1, 1, 1, 1, true, 1, false, true, 40, 99, "sim", {}};
    // The three display flags are set apart from the aggregate and all start true, so their false
    // defaults are checked too.
    s.ShowAllChanges = s.ShowOverview = s.ShowMeasure = true;
    // Colours, line names and the cursor colour live in State rather than Settings, and a load
    // from a missing file must reset them as well.
    analyzer.State.Graph.Background = 1;
    analyzer.State.Graph.Lines[3] = {0, 0, 0, "x", 1};
    analyzer.State.CursorColor = 1;
    // The fresh folder holds no pravex.ini, so every value checked below can only come from the
    // load's own defaults.
    LoadSettings(analyzer);

    EXPECT_EQ(s.PortBase, 0x378);
    EXPECT_EQ(s.Input, InputMode::StatusLines);
    EXPECT_EQ(s.SampleDelay, 0);
    EXPECT_EQ(s.BufferSize, 1000000);
    EXPECT_EQ(s.ShiftStep, 0.1);
    EXPECT_EQ(s.DrawMultiply, 3);
    EXPECT_EQ(s.TimeMarks, 10);
    EXPECT_FALSE(s.ShowProgress);
    EXPECT_EQ(s.WindowWidth, 500);
    EXPECT_EQ(s.WindowHeight, 300);
    EXPECT_EQ(s.WindowLeft, 0);
    EXPECT_EQ(s.WindowTop, 0);
    EXPECT_EQ(analyzer.State.Graph.Background, 0xFFFFFFu);
    for (const auto& line : analyzer.State.Graph.Lines) {
        EXPECT_EQ(line.Color, 0xFF0000u);
        EXPECT_EQ(line.Name, "");
    }
    EXPECT_EQ(analyzer.State.CursorColor, 0x0000FFu);
    EXPECT_FALSE(s.TriggerEnabled);
    EXPECT_EQ(s.TriggerSource, 7);
    EXPECT_TRUE(s.TriggerFall);
    EXPECT_FALSE(s.TriggerRise);
    EXPECT_EQ(s.PreTrigger, 5);
    EXPECT_EQ(s.TimeOut, 15);
    EXPECT_EQ(s.PortDevice, "auto");
    // A file from before the display choices were kept shows the window as it always was.
    EXPECT_FALSE(s.ShowAllChanges);
    EXPECT_FALSE(s.ShowOverview);
    EXPECT_FALSE(s.ShowMeasure);
}

// One row of the load table: a single key planted in one section, and a predicate on the loaded
// Analyzer telling whether the value was taken or replaced by its default.
struct LoadCase
{
    const char* Section;
    const char* Key;
    const char* Value;
    // Returns true when the loaded state matches what the row expects; it reads Settings or State
    // depending on where the key lands.
    std::function<bool(const Analyzer&)> Check;
    // A short label printed with the section, key and value when the row fails.
    const char* What;
};

TEST_F(IniFileUnitTest, ValuesAndRangeRulesOnLoad)
{
    // Out-of-range or malformed values fall back to the default rather than being clamped: buffer
    // sizes 50000 and 20000000 both give 1000000, shift 0.3 gives 0.1, delay 20000 gives 0. The
    // bounds 10000000, multiply 20, pre-trigger 0 and 50 are kept. Trigger source 264 is 0x108, so
    // keeping the low byte gives 8. The port name and the input text are matched case-sensitively.
    // The timeout of 600 is kept as written.
    const LoadCase cases[] = {
        {"port", "port", "LPT2", [](auto& a) { return a.Settings.PortBase == 0x278; }, "LPT2"},
        {"port", "port", "lpt2", [](auto& a) { return a.Settings.PortBase == 0x378; }, "lower case is LPT1"},
        {"port", "input", "data links", [](auto& a) { return a.Settings.Input == InputMode::DataLines; }, "data"},
        {"port", "input", "Data links", [](auto& a) { return a.Settings.Input == InputMode::StatusLines; }, "case"},
        {"sampling", "buffer size", "50000", [](auto& a) { return a.Settings.BufferSize == 1000000; }, "small"},
        {"sampling", "buffer size", "20000000", [](auto& a) { return a.Settings.BufferSize == 1000000; }, "large"},
        {"sampling", "buffer size", "$F4240", [](auto& a) { return a.Settings.BufferSize == 1000000; }, "hex"},
        {"sampling", "buffer size", "0x30D40", [](auto& a) { return a.Settings.BufferSize == 200000; }, "0x hex"},
        {"sampling", "buffer size", "10000000", [](auto& a) { return a.Settings.BufferSize == 10000000; }, "max"},
        {"view", "shift", "0.25", [](auto& a) { return a.Settings.ShiftStep == 0.25; }, "0.25"},
        {"view", "shift", "0.05", [](auto& a) { return a.Settings.ShiftStep == 0.05; }, "0.05"},
        {"view", "shift", "0.50", [](auto& a) { return a.Settings.ShiftStep == 0.5; }, "0.50"},
        {"view", "shift", "0.3", [](auto& a) { return a.Settings.ShiftStep == 0.1; }, "0.3"},
        {"view", "shift", "abc", [](auto& a) { return a.Settings.ShiftStep == 0.1; }, "not a number"},
        {"sampling", "delay", "-5", [](auto& a) { return a.Settings.SampleDelay == 0; }, "negative delay"},
        {"sampling", "delay", "20000", [](auto& a) { return a.Settings.SampleDelay == 0; }, "delay too big"},
        {"sampling", "delay", "5000", [](auto& a) { return a.Settings.SampleDelay == 5000; }, "delay 5000"},
        {"view", "multiply", "21", [](auto& a) { return a.Settings.DrawMultiply == 3; }, "multiply"},
        {"view", "multiply", "20", [](auto& a) { return a.Settings.DrawMultiply == 20; }, "multiply 20"},
        {"view", "time marks", "2", [](auto& a) { return a.Settings.TimeMarks == 10; }, "time marks"},
        {"view", "progress bar show", "7", [](auto& a) { return a.Settings.ShowProgress; }, "non-zero is true"},
        {"colors", "line3", "$000000FF", [](auto& a) { return a.State.Graph.Lines[3].Color == 0xFFu; }, "hex red"},
        {"colors", "line3", "255", [](auto& a) { return a.State.Graph.Lines[3].Color == 0xFFu; }, "decimal red"},
        {"colors", "line3", "purple-ish", [](auto& a) { return a.State.Graph.Lines[3].Color == 0xFF0000u; }, "bad"},
        {"colors", "cursors", "clLime", [](auto& a) { return a.State.CursorColor == 0x00FF00u; }, "cursor"},
        {"names", "name5", "SCL", [](auto& a) { return a.State.Graph.Lines[5].Name == "SCL"; }, "name"},
        {"names", "name5",
         "\xC8"
         "as",
         [](auto& a) { return a.State.Graph.Lines[5].Name == "Čas"; }, "CP1250 name"},
        {"trigger", "source", "264", [](auto& a) { return a.Settings.TriggerSource == 8; }, "low byte only"},
        {"trigger", "pre-trigger", "51", [](auto& a) { return a.Settings.PreTrigger == 5; }, "pre-trigger 51"},
        {"trigger", "pre-trigger", "-1", [](auto& a) { return a.Settings.PreTrigger == 5; }, "pre-trigger -1"},
        {"trigger", "pre-trigger", "50", [](auto& a) { return a.Settings.PreTrigger == 50; }, "pre-trigger 50"},
        {"trigger", "pre-trigger", "0", [](auto& a) { return a.Settings.PreTrigger == 0; }, "pre-trigger 0"},
        {"trigger", "timeout", "600", [](auto& a) { return a.Settings.TimeOut == 600; }, "timeout as read"},
        {"port", "device", "script:/tmp/x.bin", [](auto& a) { return a.Settings.PortDevice == "script:/tmp/x.bin"; },
         "device"},
    };
    // Removing the file before each row keeps earlier rows' keys out, so each load sees exactly
    // one planted key and defaults for everything else.
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "pravex.ini");
        Put(c.Section, c.Key, c.Value);
        LoadSettings(analyzer);
        // The message names the row and the key it planted, since one test runs the whole table.
        EXPECT_TRUE(c.Check(analyzer)) << c.What << ": [" << c.Section << "] " << c.Key << "=" << c.Value;
    }
}

TEST_F(IniFileUnitTest, SaveSettingsRoundTripsAndLeavesColoursAlone)
{
    auto& s = analyzer.Settings;
    // The aggregate gives every saved field a value other than its default, so a field the save
    // drops shows up as a default after the reload below.
    s = AnalyzerSettings{kLpt2Base, InputMode::DataLines,
                         700,       200000,
                         0.05,      7,
                         25,        true,
                         640,       480,
                         12,        34,
                         true,      3,
                         false,     true,
                         50,        30,
                         "auto",    {}};
    s.ShowAllChanges = true;
    s.ShowMeasure = true;
    analyzer.State.Graph.Lines[0].Name = "CLK";
    SaveSettings(analyzer);

    // The raw text shows the forms used on disk: the port by name, the input mode as text and the
    // shift with a point. No [colors] or [names] section appears at all.
    const auto text = testsupport::ReadFile(dir / "pravex.ini");
    EXPECT_NE(text.find("port=LPT2"), std::string::npos);
    EXPECT_NE(text.find("input=data links"), std::string::npos);
    EXPECT_NE(text.find("shift=0.05"), std::string::npos);
    EXPECT_EQ(text.find("[colors]"), std::string::npos);
    EXPECT_EQ(text.find("[names]"), std::string::npos);

    // A second Analyzer on the same folder, so every value compared below must have come from the
    // file rather than from memory.
    Analyzer loaded;
    loaded.State.WinDir = dir.path();
    LoadSettings(loaded);
    const auto& l = loaded.Settings;
    EXPECT_EQ(l.PortBase, s.PortBase);
    EXPECT_EQ(l.Input, s.Input);
    EXPECT_EQ(l.SampleDelay, 700);
    EXPECT_EQ(l.BufferSize, 200000);
    EXPECT_EQ(l.ShiftStep, 0.05);
    EXPECT_EQ(l.DrawMultiply, 7);
    EXPECT_EQ(l.TimeMarks, 25);
    EXPECT_TRUE(l.ShowProgress);
    EXPECT_EQ(l.WindowWidth, 640);
    EXPECT_EQ(l.WindowHeight, 480);
    EXPECT_EQ(l.WindowLeft, 12);
    EXPECT_EQ(l.WindowTop, 34);
    EXPECT_TRUE(l.TriggerEnabled);
    EXPECT_EQ(l.TriggerSource, 3);
    EXPECT_FALSE(l.TriggerFall);
    EXPECT_TRUE(l.TriggerRise);
    EXPECT_EQ(l.PreTrigger, 50);
    EXPECT_EQ(l.TimeOut, 30);
    // The flags are saved as a mix of on and off, so a swap between two keys on save or load would
    // show here.
    EXPECT_EQ((std::array{l.ShowAllChanges, l.ShowOverview, l.ShowMeasure}), (std::array{true, false, true}));
    EXPECT_NE(text.find("all changes=1"), std::string::npos);
    EXPECT_NE(text.find("overview=0"), std::string::npos);
    EXPECT_NE(text.find("measure panel=1"), std::string::npos);
    // The name set before saving is not stored by SaveSettings, so the reload gives the default
    // empty name.
    EXPECT_EQ(loaded.State.Graph.Lines[0].Name, "");
}

// How often pravex.ini was put in place (each safe write renames a new file over it) while `save` ran.
int ReplacementsOfTheFile(const std::filesystem::path& folder, const std::function<void()>& save)
{
    // The watch is non-blocking, so the read loop below ends when the queued events run out
    // instead of waiting. IN_MOVED_TO reports only files renamed into the folder, so a write in
    // place would not be counted.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO), 0);
    // The save runs to completion between adding the watch and reading it, so the events of its
    // renames are already queued when the loop starts.
    save();
    int count = 0;
    // The buffer is aligned for inotify_event, so the cast below reads whole headers. One read may
    // return several events.
    alignas(inotify_event) char events[64 * 1024];
    ssize_t got = 0;
    // A non-blocking read returns -1 once the queue is empty, which ends the loop.
    while ((got = ::read(watch, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Only events that carry a name equal to pravex.ini are counted, so temporary files
            // renamed into the folder under other names do not add to the count.
            count += event->len > 0 && std::string_view(event->name) == "pravex.ini";
            // Events vary in length: each header is followed by len bytes of padded name, and the
            // next event starts right after them.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return count;
}

// A save whose content would not change leaves the file untouched: the third call reports 0
// replacements because neither SaveColors nor anything else changed the settings since the first
// save.
TEST_F(IniFileUnitTest, EachSaveRewritesTheFileOnceAndNotAtAllWhenNothingChanged)
{
    // The one-entry decoder stack gives the first save a decoder entry, so that clearing the stack
    // later makes a real change.
    analyzer.Settings.Decoders = {*ParseDecoderRequest("uart:rx=d0:baudrate=9600", nullptr)};
    analyzer.State.Graph.Lines[2].Name = "TX";
    EXPECT_EQ(ReplacementsOfTheFile(dir.path(), [&] { SaveSettings(analyzer); }), 1);
    // The name TX is written by SaveColors, which replaces the file once even though the settings
    // part is already current.
    EXPECT_EQ(ReplacementsOfTheFile(dir.path(), [&] { SaveColors(analyzer); }), 1);
    EXPECT_EQ(ReplacementsOfTheFile(dir.path(), [&] { SaveSettings(analyzer); }), 0);
    analyzer.Settings.Decoders.clear();
    // Emptying the stack changes the decoder keys, so this save replaces the file again.
    EXPECT_EQ(ReplacementsOfTheFile(dir.path(), [&] { SaveSettings(analyzer); }), 1);

    Analyzer loaded;
    loaded.State.WinDir = dir.path();
    LoadSettings(loaded);
    // The reload shows that the cleared stack was written. It also shows that the name from
    // SaveColors survived the later SaveSettings rewrite, which leaves [names] alone.
    EXPECT_TRUE(loaded.Settings.Decoders.empty());
    EXPECT_EQ(loaded.State.Graph.Lines[2].Name, "TX");
}

TEST_F(IniFileUnitTest, ShiftIsWrittenWithAPointUnderACommaLocale)
{
    // The locale stays in force for the whole test body, so both the save and the load below run
    // under it.
    test::CommaLocale locale;
    // The host may have no locale with a decimal comma; without one the test would prove nothing,
    // so it is skipped.
    if (!locale.Ok())
        GTEST_SKIP() << "no locale with a decimal comma";
    analyzer.Settings.ShiftStep = 0.25;
    SaveSettings(analyzer);
    // The raw string read back has a point, so the number is formatted independently of the comma
    // locale.
    EXPECT_EQ(profile::PrivateProfile(dir / "pravex.ini").ReadString("view", "shift", ""), "0.25");
    // 0.1 is also what a failed parse would give, so the check passes only if the pointed text is
    // parsed back as 0.25 under the same locale.
    analyzer.Settings.ShiftStep = 0.1;
    LoadSettings(analyzer);
    EXPECT_EQ(analyzer.Settings.ShiftStep, 0.25);
}

TEST_F(IniFileUnitTest, SaveColorsWritesIdentifiersOrHexAndReadsBack)
{
    auto& graph = analyzer.State.Graph;
    graph.Background = 0x000000;
    graph.Lines[7].Color = 0x00123456; // no identifier
    // A value with the top byte set is written by identifier, clWindow here, and LoadColors must
    // turn the identifier back into the same number.
    graph.Lines[2].Color = 0x80000005;
    // A name with a non-ASCII letter is written by SaveColors too, and must come back unchanged
    // through LoadColors.
    graph.Lines[1].Name = "Čas";
    analyzer.State.CursorColor = 0x00FFFF;
    SaveColors(analyzer);

    profile::PrivateProfile ini(dir / "pravex.ini");
    // Colours that have an identifier are written as that identifier. Others are written as a
    // dollar sign and eight hex digits, as line7 shows.
    EXPECT_EQ(ini.ReadString("colors", "background", ""), "clBlack");
    EXPECT_EQ(ini.ReadString("colors", "line7", ""), "$00123456");
    EXPECT_EQ(ini.ReadString("colors", "line2", ""), "clWindow");
    EXPECT_EQ(ini.ReadString("colors", "cursors", ""), "clYellow");

    Analyzer loaded;
    loaded.State.WinDir = dir.path();
    LoadColors(loaded);
    EXPECT_EQ(loaded.State.Graph.Background, 0u);
    EXPECT_EQ(loaded.State.Graph.Lines[7].Color, 0x00123456u);
    EXPECT_EQ(loaded.State.Graph.Lines[2].Color, 0x80000005u);
    EXPECT_EQ(loaded.State.Graph.Lines[1].Name, "Čas");
    EXPECT_EQ(loaded.State.CursorColor, 0x00FFFFu);
}

TEST_F(IniFileUnitTest, DecoderStackRoundTripsAndAShorterOneLeavesNoTail)
{
    // Three entries in a set order, each with options in a set order; equality after the reload
    // covers both orders.
    const std::vector<DecoderRequest> stack = {
        {"i2c", {{"scl", "d1"}, {"sda", "Busy"}, {"address_format", "unshifted"}}},
        {"eeprom24xx", {{"chip", "generic"}}},
        {"uart", {{"rx", "d0"}, {"format", ""}}}, // an empty value is kept as one
    };
    analyzer.Settings.Decoders = stack;
    SaveSettings(analyzer);
    // Each entry is written as its id followed by colon-separated key=value pairs, in the order
    // the options were given.
    EXPECT_EQ(profile::PrivateProfile(dir / "pravex.ini").ReadString("decoders", "decoder0", ""),
              "i2c:scl=d1:sda=Busy:address_format=unshifted");
    Analyzer loaded;
    loaded.State.WinDir = dir.path();
    LoadSettings(loaded);
    EXPECT_EQ(loaded.Settings.Decoders, stack);

    // A shorter stack saved over a longer one must remove decoder1 and decoder2 from the file, not
    // leave them as a stale tail that a later count could bring back.
    SaveDecoderSetup(analyzer.State, {stack[2]});
    EXPECT_EQ(LoadDecoderSetup(analyzer.State), std::vector<DecoderRequest>{stack[2]});
    EXPECT_EQ(profile::PrivateProfile(dir / "pravex.ini").Find("decoders", "decoder1"), std::nullopt);
    EXPECT_EQ(profile::PrivateProfile(dir / "pravex.ini").Find("decoders", "decoder2"), std::nullopt);

    // An empty stack loads back as empty rather than as an error or a leftover entry.
    SaveDecoderSetup(analyzer.State, {});
    EXPECT_TRUE(LoadDecoderSetup(analyzer.State).empty());
}

TEST_F(IniFileUnitTest, MissingOrGarbledDecoderKeysGiveNoStackAndSayWhy)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> Keys;
        const char* Problem; // empty: none to tell
    };
    // Each case plants its keys under [decoders]. Problem is a piece of the expected message; a
    // count of -1, 9999999 or a non-number is refused with a message that quotes the value as
    // written. With no count at all, nothing is reported, because no setup was stored.
    const std::vector<Case> cases = {
        {{{"count", "2"}, {"decoder0", "uart:rx=d0"}}, "Dekodér decoder1 v pravex.ini nelze přečíst"}, // missing
        {{{"count", "1"}, {"decoder0", "uart:rx"}}, "Dekodér decoder0 v pravex.ini nelze přečíst"},    // no "="
        {{{"count", "1"}, {"decoder0", ":rx=d0"}}, "Dekodér decoder0"},                                // no id
        {{{"count", "-1"}, {"decoder0", "uart:rx=d0"}},
         "Počet dekodérů v pravex.ini (count=-1) není číslo od 0 do 16: dekodéry nebyly načteny."},
        {{{"count", "9999999"}, {"decoder0", "uart:rx=d0"}}, "(count=9999999) není číslo od 0 do 16"},
        {{{"count", "two"}, {"decoder0", "uart:rx=d0"}}, "(count=two) není číslo"},
        {{{"decoder0", "uart:rx=d0"}}, ""}, // no count: nothing was set up
        {{{"count", "2"}, {"decoder0", "uart:rx=d0"}, {"decoder1", "i2c:=x"}}, "Dekodér decoder1"}, // garbled top
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "pravex.ini");
        for (const auto& [key, value] : c.Keys)
            Put("decoders", key, value);
        // The stack is pre-filled with one entry, so the check below proves that a bad file clears
        // it rather than leaving the previous stack in place.
        analyzer.Settings.Decoders = {{"spi", {}}};
        LoadSettings(analyzer);
        // One unreadable entry drops the whole stack: in the first case decoder0 is valid, yet
        // nothing is loaded because decoder1 is missing.
        EXPECT_TRUE(analyzer.Settings.Decoders.empty()) << c.Keys.size() << " keys, count " << c.Keys.front().second;
        EXPECT_THAT(DecoderSetupProblem(analyzer.State).value_or(""), ::testing::HasSubstr(c.Problem))
            << c.Keys.front().second;
        // HasSubstr with an empty Problem always matches, so this check is the one that proves no
        // message appears for the case without a count.
        EXPECT_EQ(DecoderSetupProblem(analyzer.State).has_value(), *c.Problem != '\0') << c.Keys.front().second;
    }
    // The last case left count 2 with a garbled decoder1. Lowering the count to 1 leaves only
    // decoder0, which parses. No load happens between this Put and the check, so the problem is
    // worked out from the file as it is now.
    Put("decoders", "count", "1");
    EXPECT_EQ(DecoderSetupProblem(analyzer.State), std::nullopt); // decoder0 is read
}

} // namespace
} // namespace pravex
