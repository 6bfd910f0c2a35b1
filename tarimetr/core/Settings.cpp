/*
 * Loads and saves the program settings through a SettingsStore of named numbers and texts.
 * LoadSettings starts from the TarimetrSettings defaults and reads most values through Reader,
 * which feeds every failed read into one shared error flag. It then enforces pair rules, where one
 * value is useless without another. Default log and sound paths are filled in only when their
 * values are plainly absent rather than broken, and one error message is shown at the end if
 * anything failed. SaveSettings writes every value back, with flags reduced to 0 or 1.
 */
#include <tarimetr/Settings.h>

#include <tarimetr/Messages.h>

namespace tarimetr {

namespace {

// Keeps a reference to the caller's error flag, so it lives only inside LoadSettings. A target
// changes only on a successful read, so a missing value keeps its default.
class Reader
{
public:
    Reader(SettingsStore& store, bool& settingsError) : m_store(store), m_settingsError(settingsError) {}

    StoreResult Number(const char* name, std::uint32_t& target)
    {
        std::uint32_t value = 0;
        const StoreResult r = m_store.ReadNumber(name, value);
        Note(r);
        if (r == StoreResult::Read) {
            target = value;
        }
        return r;
    }

    StoreResult Flag(const char* name, std::uint32_t& target)
    {
        // Any nonzero stored value becomes 1, and a missing value leaves the default untouched.
        const StoreResult r = Number(name, target);
        if (r == StoreResult::Read && target != 0) {
            target = 1;
        }
        return r;
    }

    StoreResult Text(const char* name, std::string& target)
    {
        std::string value;
        const StoreResult r = m_store.ReadText(name, value);
        Note(r);
        if (r == StoreResult::Read) {
            target = value;
        }
        return r;
    }

private:
    void Note(StoreResult r)
    {
        if (r == StoreResult::Failed) {
            m_settingsError = true;
        }
    }

    SettingsStore& m_store;
    bool& m_settingsError;
};

// Example: a cenovyProgram of 7, checked against the range 1 to 5, becomes 2.
void KeepInRange(std::uint32_t& value, std::uint32_t low, std::uint32_t high, std::uint32_t fallback)
{
    if (value < low || value > high) {
        value = fallback;
    }
}

// Values added on this platform; they follow no pair rule and never raise the settings message.
void ReadExtras(SettingsStore& store, TarimetrSettings& s)
{
    std::string text;
    // Each value is taken only when it is read and valid. An empty server or e-mail keeps the
    // default, and a port outside 1 to 65535 is ignored.
    if (store.ReadText("webovyServer", text) == StoreResult::Read && !text.empty()) {
        s.webovyServer = text;
    }
    std::uint32_t port = 0;
    if (store.ReadNumber("webovyPort", port) == StoreResult::Read && port >= 1 && port <= 65535) {
        s.webovyPort = port;
    }
    if (store.ReadText("kontaktniEmail", text) == StoreResult::Read && !text.empty()) {
        s.kontaktniEmail = text;
    }
    std::uint32_t number = 0;
    if (store.ReadNumber("pripominkaPoHodinach", number) == StoreResult::Read && number <= kMaxReminderHours) {
        s.pripominkaPoHodinach = number;
    }
    if (store.ReadNumber("mesicniRozpocet", number) == StoreResult::Read && number <= kMaxMonthlyBudget) {
        s.mesicniRozpocet = number;
    }
    // The count of budget notices has no range check.
    if (store.ReadNumber("rozpocetOznamenProObdobi", number) == StoreResult::Read) {
        s.rozpocetOznamenProObdobi = number;
    }
    if (store.ReadNumber("automatickyStart", number) == StoreResult::Read) {
        s.automatickyStart = number != 0 ? 1 : 0;
    }
    // An empty list is a choice too: no interface starts anything.
    if (store.ReadText("rozhrani", text) == StoreResult::Read) {
        s.rozhrani = text;
    }
}

} // namespace

TarimetrSettings LoadSettings(SettingsStore& store, std::int64_t programStart, const DefaultPaths& defaults,
                              TarimetrPrompts& prompts)
{
    TarimetrSettings s;
    s.casPosledniKontrolyNoveVerze = programStart;
    bool settingsError = false;
    bool needLogPath = false;
    bool needSoundPath = false;

    const StoreResult opened = store.OpenForReading();
    // A store that does not exist is a first run: both paths come from the defaults and no error
    // is shown.
    if (opened == StoreResult::NotFound) {
        needLogPath = true;
        needSoundPath = true;
    } else if (opened == StoreResult::Failed) {
        settingsError = true;
    } else {
        Reader read(store, settingsError);

        const StoreResult logging = read.Flag("protokolovat", s.protokolovat);
        // Without a log file, logging is switched off. If protokolovat was absent too, the pair
        // counts as never set and gets the default path; if protokolovat was present, the pair is
        // broken and is reported.
        if (read.Text("soubor", s.soubor) != StoreResult::Read) {
            s.protokolovat = 0;
            if (logging == StoreResult::NotFound) {
                needLogPath = true;
            } else {
                settingsError = true;
            }
        }
        read.Flag("kratka", s.kratka);
        // A short-connection rule without its length is switched off.
        if (read.Number("delka", s.delka) != StoreResult::Read) {
            s.kratka = 0;
        }
        read.Flag("zvukUpozorneni", s.zvukUpozorneni);
        const StoreResult period = read.Number("zvukPerioda", s.zvukPerioda);
        // Sound alerts need both a period and a file.
        if (period != StoreResult::Read) {
            s.zvukUpozorneni = 0;
        }
        if (read.Text("zvuk", s.zvuk) != StoreResult::Read) {
            s.zvukUpozorneni = 0;
            // The default sound path is used only when the period was absent too; otherwise the
            // missing file is an error.
            if (period == StoreResult::NotFound) {
                needSoundPath = true;
            } else {
                settingsError = true;
            }
        }
        // A hand-edited value outside its range takes the default: a programme of 256 would be logged
        // as '0', which the reader takes for the header, and 0 is the old stored form of "Standard".
        read.Number("cenovyProgram", s.cenovyProgram);
        KeepInRange(s.cenovyProgram, 1, 5, 2);
        read.Number("internetovyCenovyProgram", s.internetovyCenovyProgram);
        KeepInRange(s.internetovyCenovyProgram, 0, 5, 0);
        read.Flag("oznamenaStaraPolozkaVProtokolu", s.oznamenaStaraPolozkaVProtokolu);
        std::uint32_t lastCheck = 0;
        // Read as 32 bits, the width SaveSettings writes. When it is absent, the program start
        // time set above stays.
        if (read.Number("casPosledniKontrolyNoveVerze", lastCheck) == StoreResult::Read) {
            s.casPosledniKontrolyNoveVerze = lastCheck;
        }
        read.Flag("kontrolovatNovouVerzi", s.kontrolovatNovouVerzi);

        const StoreResult start = read.Number("uctStart", s.uctStart);
        const StoreResult startNext = read.Number("uctStartNext", s.uctStartNext);
        // A day outside the month counts as a value not read, with the pair rule.
        const bool startMissing = start != StoreResult::Read || s.uctStart < 1 || s.uctStart > 31;
        const bool nextMissing = startNext != StoreResult::Read || s.uctStartNext < 1 || s.uctStartNext > 31;
        if (startMissing || nextMissing) {
            s.uctStart = 1;
            s.uctStartNext = 1;
            if (startMissing != nextMissing && !settingsError) {
                prompts.ShowMessage(msg::kSettingsBillingPeriod, msg::kTitleError, MessageIcon::Error);
            }
            // Both missing with one failing has already raised settingsError above.
        }
        read.Flag("dodrzovatMesic", s.dodrzovatMesic);
        read.Number("filtrDenVTydnu", s.filtrDenVTydnu);
        KeepInRange(s.filtrDenVTydnu, 0, 9, 0);
        read.Number("filtrAnalyzaPasmo", s.filtrAnalyzaPasmo);
        KeepInRange(s.filtrAnalyzaPasmo, 0, 3, 0);
        // These are read last and straight from the store, so their failures never set
        // settingsError.
        ReadExtras(store, s);
    }
    // The store is closed on every path, including after an open that failed or found nothing.
    store.Close();

    // Defaults are applied after closing, and only for values judged absent above.
    if (needLogPath) {
        s.soubor = defaults.logPath;
    }
    if (needSoundPath) {
        s.zvuk = defaults.soundPath;
    }
    // All failed reads lead to this single message, shown after reading is done.
    if (settingsError) {
        prompts.ShowMessage(msg::kSettingsError, msg::kTitleError, MessageIcon::Error);
    }
    return s;
}

void SaveSettings(SettingsStore& store, const TarimetrSettings& s)
{
    // If the store cannot be opened, nothing is saved and nothing is reported.
    if (!store.OpenForWriting()) {
        return;
    }
    // A flag holding any nonzero value is stored as 1.
    const auto flag = [](std::uint32_t v) -> std::uint32_t { return v != 0 ? 1 : 0; };
    // Single write failures are not reported: there is nobody left to tell at exit.
    store.WriteNumber("protokolovat", flag(s.protokolovat));
    store.WriteText("soubor", s.soubor);
    store.WriteNumber("kratka", flag(s.kratka));
    store.WriteNumber("delka", s.delka);
    store.WriteNumber("cenovyProgram", s.cenovyProgram);
    store.WriteNumber("internetovyCenovyProgram", s.internetovyCenovyProgram);
    store.WriteNumber("oznamenaStaraPolozkaVProtokolu", flag(s.oznamenaStaraPolozkaVProtokolu));
    // The time is stored in 32 bits, the width LoadSettings reads it back with.
    store.WriteNumber("casPosledniKontrolyNoveVerze", static_cast<std::uint32_t>(s.casPosledniKontrolyNoveVerze));
    store.WriteNumber("kontrolovatNovouVerzi", flag(s.kontrolovatNovouVerzi));
    store.WriteNumber("uctStart", s.uctStart);
    store.WriteNumber("uctStartNext", s.uctStartNext);
    store.WriteNumber("dodrzovatMesic", flag(s.dodrzovatMesic));
    store.WriteNumber("zvukUpozorneni", flag(s.zvukUpozorneni));
    store.WriteNumber("zvukPerioda", s.zvukPerioda);
    store.WriteText("zvuk", s.zvuk);
    store.WriteNumber("filtrDenVTydnu", s.filtrDenVTydnu);
    store.WriteNumber("filtrAnalyzaPasmo", s.filtrAnalyzaPasmo);
    store.WriteText("webovyServer", s.webovyServer);
    store.WriteNumber("webovyPort", s.webovyPort);
    store.WriteText("kontaktniEmail", s.kontaktniEmail);
    store.WriteNumber("pripominkaPoHodinach", s.pripominkaPoHodinach);
    store.WriteNumber("mesicniRozpocet", s.mesicniRozpocet);
    store.WriteNumber("rozpocetOznamenProObdobi", s.rozpocetOznamenProObdobi);
    store.WriteNumber("automatickyStart", flag(s.automatickyStart));
    store.WriteText("rozhrani", s.rozhrani);
    store.Close();
}

} // namespace tarimetr
