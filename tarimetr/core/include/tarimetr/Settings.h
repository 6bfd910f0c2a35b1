#pragma once

#include <tarimetr/TarimetrPrompts.h>

#include <cstdint>
#include <string>

namespace tarimetr {

/// The largest reminder period and monthly budget a user can set.
inline constexpr std::uint32_t kMaxReminderHours = 99;
inline constexpr std::uint32_t kMaxMonthlyBudget = 999999;

/// The lasting settings; names are the stored value names.
struct TarimetrSettings
{
    std::uint32_t protokolovat = 0;
    std::string soubor;
    std::uint32_t kratka = 1;
    std::uint32_t delka = 50;
    std::uint32_t zvukUpozorneni = 0;
    std::uint32_t zvukPerioda = 900;
    std::string zvuk;
    std::uint32_t cenovyProgram = 2;
    std::uint32_t internetovyCenovyProgram = 0;
    std::uint32_t oznamenaStaraPolozkaVProtokolu = 0;
    std::int64_t casPosledniKontrolyNoveVerze = 0;
    std::uint32_t kontrolovatNovouVerzi = 1;
    std::uint32_t uctStart = 1;
    std::uint32_t uctStartNext = 1;
    std::uint32_t dodrzovatMesic = 1;
    std::uint32_t filtrDenVTydnu = 0;
    std::uint32_t filtrAnalyzaPasmo = 0;

    // Where the version file and the web pages live, and the contact address.
    // Kept beside the values above so a user can point them elsewhere.
    std::string webovyServer = "www.halvendor.example";
    std::uint32_t webovyPort = 80;
    std::string kontaktniEmail = "tarimetr@halvendor.example";

    // Additions of this platform, all off by default.
    std::uint32_t pripominkaPoHodinach = 0;     ///< ask whether a connection still runs after this many hours
    std::uint32_t mesicniRozpocet = 0;          ///< monthly budget in Kč
    std::uint32_t rozpocetOznamenProObdobi = 0; ///< year × 100 + month of the billing period already told
    std::uint32_t automatickyStart = 0;         ///< start and stop with the link of a listed interface
    std::string rozhrani = "ppp*,wwan*";        ///< the interfaces of that link: names or patterns, comma-separated
};

enum class StoreResult { Read, NotFound, Failed };

/// The settings key of the current user: one open for reading or writing at a time.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    /// Read = the key exists.
    virtual StoreResult OpenForReading() = 0;
    virtual StoreResult ReadNumber(const std::string& name, std::uint32_t& value) = 0;
    virtual StoreResult ReadText(const std::string& name, std::string& value) = 0;
    /// Creates the key when needed; false when it cannot be written.
    virtual bool OpenForWriting() = 0;
    virtual bool WriteNumber(const std::string& name, std::uint32_t value) = 0;
    virtual bool WriteText(const std::string& name, const std::string& value) = 0;
    virtual void Close() = 0;
};

struct DefaultPaths
{
    std::string logPath;
    std::string soundPath;
};

/// Reads every setting once at start; shows at most the billing-period and the settings message.
TarimetrSettings LoadSettings(SettingsStore& store, std::int64_t programStart, const DefaultPaths& defaults,
                              TarimetrPrompts& prompts);

/// Writes every setting; a store that cannot be written is passed over silently.
void SaveSettings(SettingsStore& store, const TarimetrSettings& settings);

} // namespace tarimetr
