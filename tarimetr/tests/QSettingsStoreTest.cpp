/*
 * Runs QSettingsStore, LoadSettings and SaveSettings against real QSettings files instead of a
 * memory store. The tests cover saving and reloading through a fresh store, keys whose stored text
 * cannot be converted, and reading and writing through a symbolic link. A global gtest environment
 * points XDG_CONFIG_HOME at a temporary folder, so no test touches the user's configuration. Each
 * test's SetUp clears this application's settings and deletes its file, so every test starts with
 * nothing stored.
 */
#include "TestSupport.h"
#include <tarimetr/Messages.h>
#include <tarimetr/QSettingsStore.h>

#include <testing/ScopedEnv.h>
#include <testing/TempDir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <QSettings>

namespace tarimetr {
namespace {

/// Every QSettings of this process lives under a private configuration folder.
class PrivateConfigHome : public ::testing::Environment
{
public:
    // Members are built in order: first the folder, then the variable set to its path. This
    // happens when g_home is initialised, before any test makes a QSettings.
    testsupport::TempDir dir{"tarimetr-config"};
    testsupport::ScopedEnv home{"XDG_CONFIG_HOME", dir.path().string()};
};

// gtest takes ownership of the environment. The pointer is kept so the tests can reach its folder.
PrivateConfigHome* const g_home =
    static_cast<PrivateConfigHome*>(::testing::AddGlobalTestEnvironment(new PrivateConfigHome));

class QSettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing and syncing empties what QSettings holds. Removing the file afterwards means a
        // test sees NotFound, not an empty key.
        QSettings s(QStringLiteral("Halvendor"), QStringLiteral("Tarimetr"));
        s.clear();
        s.sync();
        std::filesystem::remove(File());
    }
    // Where QSettings keeps the organisation and application pair under the private folder.
    static std::string File() { return g_home->dir.File("Halvendor/Tarimetr.conf"); }

    QSettingsStore store;
    test::RecordingPrompts prompts;
    const DefaultPaths defaults{"/p/protokol.txt", "/d/upozorneni.wav"};
};

TEST_F(QSettingsStoreTest, FirstStartFindsNoKey)
{
    // With no file the store reports NotFound, and loading gives the defaults with no prompt.
    EXPECT_EQ(store.OpenForReading(), StoreResult::NotFound);
    store.Close();
    const TarimetrSettings s = LoadSettings(store, 1234, defaults, prompts);
    EXPECT_EQ(s.soubor, defaults.logPath);
    EXPECT_EQ(s.zvuk, defaults.soundPath);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(QSettingsStoreTest, SavedSettingsComeBackFromANewStore)
{
    TarimetrSettings s;
    s.protokolovat = 1;
    s.soubor = "/home/uživatel/protokol.txt";
    s.delka = 75;
    s.cenovyProgram = 5;
    s.casPosledniKontrolyNoveVerze = 4000000000LL; // beyond 31 bits, still 32
    s.uctStart = 15;
    s.uctStartNext = 15;
    SaveSettings(store, s);
    ASSERT_TRUE(std::filesystem::exists(File()));

    QSettingsStore fresh;
    const TarimetrSettings r = LoadSettings(fresh, 1234, defaults, prompts);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(r.protokolovat, 1u);
    EXPECT_EQ(r.soubor, s.soubor);
    EXPECT_EQ(r.delka, 75u);
    EXPECT_EQ(r.cenovyProgram, 5u);
    EXPECT_EQ(r.casPosledniKontrolyNoveVerze, 4000000000LL);
    EXPECT_EQ(r.uctStart, 15u);
    EXPECT_EQ(r.zvuk, s.zvuk);
}

TEST_F(QSettingsStoreTest, ValuesThatDoNotReadAreFailures)
{
    std::filesystem::create_directories(g_home->dir / "Halvendor");
    // Each bad value fails in its own way: an invalid-variant marker for a text, 4294967296 is one
    // past the 32-bit range, and letters stand where a number belongs. kratka is simply absent.
    std::ofstream(File()) << "[General]\nprotokolovat=1\nsoubor=@Invalid()\ndelka=4294967296\nzvukPerioda=abc\n"
                             "uctStart=3\nuctStartNext=3\n";
    QSettingsStore fresh;
    ASSERT_EQ(fresh.OpenForReading(), StoreResult::Read);
    std::uint32_t n = 0;
    std::string text;
    EXPECT_EQ(fresh.ReadText("soubor", text), StoreResult::Failed);
    EXPECT_EQ(fresh.ReadNumber("delka", n), StoreResult::Failed);
    EXPECT_EQ(fresh.ReadNumber("zvukPerioda", n), StoreResult::Failed);
    EXPECT_EQ(fresh.ReadNumber("kratka", n), StoreResult::NotFound);
    EXPECT_EQ(fresh.ReadNumber("uctStart", n), StoreResult::Read);
    EXPECT_EQ(n, 3u);
    fresh.Close();

    // Though the file says protokolovat=1, loading gives 0 and a short rule of 0. All the failures
    // together give a single settings-error prompt.
    const TarimetrSettings s = LoadSettings(fresh, 1234, defaults, prompts);
    EXPECT_EQ(s.protokolovat, 0u);
    EXPECT_EQ(s.kratka, 0u);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, msg::kSettingsError);
}

// A dotfiles set-up: the settings file is a link of the user's. It is read through, and saving
// rewrites the file it points to while the link stays.
TEST_F(QSettingsStoreTest, ALinkedSettingsFileIsReadAndWrittenThroughTheLink)
{
    std::filesystem::create_directories(g_home->dir / "Halvendor");
    std::filesystem::create_directories(g_home->dir / "dotfiles");
    const std::filesystem::path target = g_home->dir / "dotfiles" / "Tarimetr.conf";
    std::ofstream(target) << "[General]\ndelka=75\n";
    std::filesystem::create_symlink("../dotfiles/Tarimetr.conf", File());

    QSettingsStore fresh;
    ASSERT_EQ(fresh.OpenForReading(), StoreResult::Read);
    std::uint32_t n = 0;
    EXPECT_EQ(fresh.ReadNumber("delka", n), StoreResult::Read);
    EXPECT_EQ(n, 75u);
    fresh.Close();
    // The reading session is closed before the store is opened again for writing.
    ASSERT_TRUE(fresh.OpenForWriting());
    ASSERT_TRUE(fresh.WriteNumber("delka", 90));
    fresh.Close();

    // After saving, the name must still be a link and the new value must be in its target.
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    std::ifstream in(target);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("delka=90"), std::string::npos) << text;
    std::filesystem::remove(File());
    // The dotfiles folder lies outside what SetUp removes.
    std::filesystem::remove_all(g_home->dir / "dotfiles");
}

} // namespace
} // namespace tarimetr
