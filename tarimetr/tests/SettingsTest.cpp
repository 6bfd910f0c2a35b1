/*
 * Checks LoadSettings and SaveSettings against MemorySettingsStore. Its openResult, writable flag
 * and value map let each test set what the store holds, including Broken entries that fail to
 * read. Loading gives defaults, then the stored values, then rules between fields. Logging or a
 * sound without a path is turned off with the settings-error message, a billing period needs both
 * days in 1 to 31, and the short rule needs delka. RecordingPrompts collects every message shown
 * and the tests compare them exactly, so how many messages one load gives is part of what is
 * checked.
 */
#include "MemorySettingsStore.h"
#include "TestSupport.h"
#include <tarimetr/Messages.h>
#include <tarimetr/Settings.h>

#include <gtest/gtest.h>

namespace tarimetr {
namespace {

using test::RecordingPrompts;
// Passed to LoadSettings as the time of this start. With no stored check time it becomes
// casPosledniKontrolyNoveVerze.
constexpr std::int64_t kStart = 1040000000;
const DefaultPaths kDefaults{"/opt/tarimetr/protokol.txt", "/home/u/.local/share/tarimetr/upozorneni.wav"};

class LoadSaveSettingsTest : public ::testing::Test
{
protected:
    // Each call reads the store as the test left it and appends any prompts. Tests that load more
    // than once clear them themselves.
    TarimetrSettings Load() { return LoadSettings(store, kStart, kDefaults, prompts); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& s : prompts.shown) {
            texts.push_back(s.text);
        }
        return texts;
    }

    MemorySettingsStore store;
    RecordingPrompts prompts;
};

TEST_F(LoadSaveSettingsTest, FirstStartGivesEveryDefaultSilently)
{
    // With the store left as constructed, every field takes its default, the check time takes
    // kStart, and nothing is shown.
    const TarimetrSettings s = Load();
    EXPECT_EQ(s.protokolovat, 0u);
    EXPECT_EQ(s.soubor, kDefaults.logPath);
    EXPECT_EQ(s.kratka, 1u);
    EXPECT_EQ(s.delka, 50u);
    EXPECT_EQ(s.zvukUpozorneni, 0u);
    EXPECT_EQ(s.zvukPerioda, 900u);
    EXPECT_EQ(s.zvuk, kDefaults.soundPath);
    EXPECT_EQ(s.cenovyProgram, 2u);
    EXPECT_EQ(s.internetovyCenovyProgram, 0u);
    EXPECT_EQ(s.oznamenaStaraPolozkaVProtokolu, 0u);
    EXPECT_EQ(s.casPosledniKontrolyNoveVerze, kStart);
    EXPECT_EQ(s.kontrolovatNovouVerzi, 1u);
    EXPECT_EQ(s.uctStart, 1u);
    EXPECT_EQ(s.uctStartNext, 1u);
    EXPECT_EQ(s.dodrzovatMesic, 1u);
    EXPECT_EQ(s.filtrDenVTydnu, 0u);
    EXPECT_EQ(s.filtrAnalyzaPasmo, 0u);
    EXPECT_EQ(s.automatickyStart, 0u);
    EXPECT_EQ(s.rozhrani, "ppp*,wwan*");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(LoadSaveSettingsTest, KeyThatCannotBeOpenedGivesEmptyPathsAndTheMessage)
{
    store.openResult = StoreResult::Failed;
    // A failed open leaves both paths empty instead of giving the defaults, with one
    // settings-error message.
    const TarimetrSettings s = Load();
    EXPECT_TRUE(s.soubor.empty());
    EXPECT_TRUE(s.zvuk.empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{msg::kSettingsError});
}

// Flags are normalised: protokolovat 7 is stored as 1, and automatickyStart 5 reads back as 1. An
// empty rozhrani stays empty instead of becoming "ppp*,wwan*".
TEST_F(LoadSaveSettingsTest, SavedSettingsLoadBackWithFlagsAsZeroOrOne)
{
    TarimetrSettings s;
    s.protokolovat = 7;
    s.soubor = "/data/log.txt";
    s.kratka = 0;
    s.delka = 30;
    s.zvukUpozorneni = 1;
    s.zvukPerioda = 300;
    s.zvuk = "/data/a.wav";
    s.cenovyProgram = 4;
    s.internetovyCenovyProgram = 1;
    s.casPosledniKontrolyNoveVerze = 1000;
    s.uctStart = 15;
    s.uctStartNext = 20;
    s.dodrzovatMesic = 0;
    s.filtrDenVTydnu = 9;
    s.filtrAnalyzaPasmo = 3;
    s.automatickyStart = 5;
    s.rozhrani = "";
    SaveSettings(store, s);
    // Every listed key must be written, including those this test left at their defaults.
    for (const char* name : {"protokolovat", "soubor", "kratka", "delka", "zvukUpozorneni", "zvukPerioda", "zvuk",
                             "cenovyProgram", "internetovyCenovyProgram", "oznamenaStaraPolozkaVProtokolu",
                             "casPosledniKontrolyNoveVerze", "kontrolovatNovouVerzi", "uctStart", "uctStartNext",
                             "dodrzovatMesic", "filtrDenVTydnu", "filtrAnalyzaPasmo"}) {
        EXPECT_TRUE(store.values.count(name)) << name;
    }
    EXPECT_EQ(std::get<std::uint32_t>(store.values["protokolovat"]), 1u);

    const TarimetrSettings r = Load();
    EXPECT_EQ(r.protokolovat, 1u);
    EXPECT_EQ(r.soubor, s.soubor);
    EXPECT_EQ(r.kratka, 0u);
    EXPECT_EQ(r.delka, 30u);
    EXPECT_EQ(r.zvukUpozorneni, 1u);
    EXPECT_EQ(r.zvuk, s.zvuk);
    EXPECT_EQ(r.cenovyProgram, 4u);
    EXPECT_EQ(r.casPosledniKontrolyNoveVerze, 1000);
    EXPECT_EQ(r.uctStart, 15u);
    EXPECT_EQ(r.uctStartNext, 20u);
    EXPECT_EQ(r.filtrAnalyzaPasmo, 3u);
    EXPECT_EQ(r.automatickyStart, 1u);
    EXPECT_EQ(r.rozhrani, "");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(LoadSaveSettingsTest, UnwritableKeyIsPassedOverSilently)
{
    // With the key not writable, SaveSettings stores no value at all.
    store.writable = false;
    SaveSettings(store, TarimetrSettings{});
    EXPECT_TRUE(store.values.empty());
}

// One hand-made key. values are stored as given and messages are the exact prompts in order; the
// rest are the fields the pair rules touch.
struct PairCase
{
    const char* name;
    std::map<std::string, MemorySettingsStore::Value> values;
    std::vector<std::string> messages;
    std::uint32_t protokolovat;
    std::string soubor;
    std::uint32_t zvukUpozorneni;
    std::string zvuk;
    std::uint32_t uctStart;
    std::uint32_t kratka;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reuses the fixture's Load and Texts, with a parameter added.
class SettingsPairRules : public LoadSaveSettingsTest, public ::testing::WithParamInterface<PairCase>
{};

TEST_P(SettingsPairRules, DefaultsAndMessages)
{
    // The open succeeds, so the values are read, not taken as a first start.
    store.openResult = StoreResult::Read;
    store.values = GetParam().values;
    const TarimetrSettings s = Load();
    EXPECT_EQ(Texts(), GetParam().messages);
    EXPECT_EQ(s.protokolovat, GetParam().protokolovat);
    EXPECT_EQ(s.soubor, GetParam().soubor);
    EXPECT_EQ(s.zvukUpozorneni, GetParam().zvukUpozorneni);
    EXPECT_EQ(s.zvuk, GetParam().zvuk);
    EXPECT_EQ(s.uctStart, GetParam().uctStart);
    EXPECT_EQ(s.kratka, GetParam().kratka);
}

using Broken = MemorySettingsStore::Broken;
const std::string kLog = "/x/p.txt";
const std::string kWav = "/x/a.wav";

// An opened but empty key gives the default paths and no message, but with delka absent kratka
// ends at 0, not the 1 of a first start. Logging or sound with no path is switched off and the
// path left empty. uctStart without uctStartNext resets both to 1 with the billing-period message.
// After a Broken kratka, that billing fault adds no second message. Unreadable billing days give
// the settings-error message, not the billing one. A missing delka clears kratka without any
// message.
INSTANTIATE_TEST_SUITE_P(
    SettingsPairCases, SettingsPairRules,
    ::testing::Values(PairCase{"EmptyKeyIsAFirstStart", {}, {}, 0, kDefaults.logPath, 0, kDefaults.soundPath, 1, 0},
                      PairCase{"LoggingWithoutLogPath",
                               {{"protokolovat", 1u},
                                {"delka", 50u},
                                {"zvukPerioda", 900u},
                                {"zvuk", kWav},
                                {"uctStart", 1u},
                                {"uctStartNext", 1u}},
                               {msg::kSettingsError},
                               0,
                               "",
                               0,
                               kWav,
                               1,
                               1},
                      PairCase{"SoundWithoutPath",
                               {{"protokolovat", 0u},
                                {"soubor", kLog},
                                {"kratka", 1u},
                                {"delka", 50u},
                                {"zvukUpozorneni", 1u},
                                {"zvukPerioda", 600u},
                                {"uctStart", 1u},
                                {"uctStartNext", 1u}},
                               {msg::kSettingsError},
                               0,
                               kLog,
                               0,
                               "",
                               1,
                               1},
                      PairCase{"OnlyBillingStart",
                               {{"protokolovat", 1u},
                                {"soubor", kLog},
                                {"kratka", 1u},
                                {"delka", 50u},
                                {"zvukUpozorneni", 1u},
                                {"zvukPerioda", 600u},
                                {"zvuk", kWav},
                                {"uctStart", 10u}},
                               {msg::kSettingsBillingPeriod},
                               1,
                               kLog,
                               1,
                               kWav,
                               1,
                               1},
                      PairCase{"OnlyBillingStartAfterAFailureGivesOneMessage",
                               {{"protokolovat", 1u},
                                {"soubor", kLog},
                                {"kratka", Broken{}},
                                {"delka", 50u},
                                {"zvukPerioda", 600u},
                                {"zvuk", kWav},
                                {"uctStart", 10u}},
                               {msg::kSettingsError},
                               1,
                               kLog,
                               0,
                               kWav,
                               1,
                               1},
                      PairCase{"BothBillingDaysBroken",
                               {{"soubor", kLog}, {"zvuk", kWav}, {"uctStart", Broken{}}, {"uctStartNext", Broken{}}},
                               {msg::kSettingsError},
                               0,
                               kLog,
                               0,
                               kWav,
                               1,
                               0},
                      PairCase{"MissingLengthClearsShortRule",
                               {{"protokolovat", 0u},
                                {"soubor", kLog},
                                {"kratka", 1u},
                                {"zvukPerioda", 600u},
                                {"zvuk", kWav},
                                {"uctStart", 5u},
                                {"uctStartNext", 5u}},
                               {},
                               0,
                               kLog,
                               0,
                               kWav,
                               5,
                               0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSaveSettingsTest, StoredZeroProgrammeMeansStandard)
{
    store.openResult = StoreResult::Read;
    store.values = {{"cenovyProgram", 0u}, {"soubor", kLog}, {"zvuk", kWav}};
    // A stored programme 0 becomes 2, as at first start.
    EXPECT_EQ(Load().cenovyProgram, 2u);
}

// Hand-edited values outside their ranges take their defaults; the largest value in range stays.
TEST_F(LoadSaveSettingsTest, ValuesOutOfRangeTakeTheirDefaults)
{
    struct Case
    {
        const char* name;
        std::uint32_t stored;
        std::uint32_t expected;
        // A member pointer lets one loop check a different field for each case.
        std::uint32_t TarimetrSettings::*field;
    };
    // The cases bracket each range: programme up to 5 (6 and 256 fall back, 5 stays), Internet
    // programme up to 5, day filter up to 9, band filter up to 3. kratka 7 and dodrzovatMesic
    // 0xFFFFFFFF take the default 1.
    const Case cases[] = {
        {"cenovyProgram", 256, 2, &TarimetrSettings::cenovyProgram},
        {"cenovyProgram", 6, 2, &TarimetrSettings::cenovyProgram},
        {"cenovyProgram", 5, 5, &TarimetrSettings::cenovyProgram},
        {"internetovyCenovyProgram", 6, 0, &TarimetrSettings::internetovyCenovyProgram},
        {"internetovyCenovyProgram", 5, 5, &TarimetrSettings::internetovyCenovyProgram},
        {"filtrDenVTydnu", 10, 0, &TarimetrSettings::filtrDenVTydnu},
        {"filtrDenVTydnu", 9, 9, &TarimetrSettings::filtrDenVTydnu},
        {"filtrAnalyzaPasmo", 4, 0, &TarimetrSettings::filtrAnalyzaPasmo},
        {"filtrAnalyzaPasmo", 3, 3, &TarimetrSettings::filtrAnalyzaPasmo},
        {"kratka", 7, 1, &TarimetrSettings::kratka},
        {"dodrzovatMesic", 0xFFFFFFFF, 1, &TarimetrSettings::dodrzovatMesic},
    };
    store.openResult = StoreResult::Read;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
        // soubor, zvuk and delka are given so that no pair rule interferes: no missing-path
        // message and no short rule cleared by an absent delka.
        store.values = {{"soubor", kLog}, {"zvuk", kWav}, {"delka", 50u}, {c.name, c.stored}};
        EXPECT_EQ(Load().*c.field, c.expected);
    }
    // Out-of-range values are replaced silently, unlike a bad billing day.
    EXPECT_TRUE(prompts.shown.empty());
}

// A billing day outside 1..31 counts as not read: both days become 1, with the billing-period message.
TEST_F(LoadSaveSettingsTest, BillingDayOutOfRangeResetsThePeriod)
{
    // Each bad day goes into either field while the other stays 31, the largest valid day, so the
    // reset comes from the bad day alone.
    for (const std::uint32_t bad : {0u, 32u, 99u}) {
        for (const char* name : {"uctStart", "uctStartNext"}) {
            SCOPED_TRACE(std::string(name) + " = " + std::to_string(bad));
            store.openResult = StoreResult::Read;
            store.values = {{"soubor", kLog}, {"zvuk", kWav}, {"uctStart", 31u}, {"uctStartNext", 31u}};
            store.values[name] = bad;
            // The fixture is shared by every pass of the loop, so earlier prompts are cleared
            // first.
            prompts.shown.clear();
            const TarimetrSettings s = Load();
            EXPECT_EQ(s.uctStart, 1u);
            EXPECT_EQ(s.uctStartNext, 1u);
            EXPECT_EQ(Texts(), std::vector<std::string>{msg::kSettingsBillingPeriod});
        }
    }
}

} // namespace
} // namespace tarimetr
