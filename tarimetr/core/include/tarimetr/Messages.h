/*
 * Holds the Czech texts of the program's message boxes as inline constexpr C strings in
 * tarimetr::msg: four window titles, then the bodies for start-up, log, settings, version-check,
 * sound and launch failures. Being inline, each is one object shared by every file that includes
 * the header.
 */
#pragma once

// Texts the user sees, exactly as the program has always shown them.
namespace tarimetr::msg {

inline constexpr const char* kTitleError = "Tarimetr - Chyba";
inline constexpr const char* kTitleWarning = "Tarimetr - Upozornění";
inline constexpr const char* kTitleInfo = "Tarimetr - Info";
inline constexpr const char* kTitleQuestion = "Tarimetr - Otázka";

inline constexpr const char* kAllocationFailed = "Nepodařila se alokace!";
inline constexpr const char* kAlreadyRunning = "Program už běží!";
// The two adjacent literals are joined into one string, and the \n splits it into two lines when
// shown.
inline constexpr const char* kClockTooEarly =
    "Na počítači máte pravděpodobně nastavené datum před vznikem tohoto programu!\n"
    "Program může při takovémto používání havarovat!";
inline constexpr const char* kWindowFailed = "Nepodařilo se vytvořit okno programu!";

inline constexpr const char* kLogWriteFailed = "Nepodařilo se zapsat do souboru!";
// The two record messages differ only in their parenthesis: one for a line that could not be read,
// one for a line that could not be processed.
inline constexpr const char* kLogReadRecord = "Chyba v protokolovacím souboru (načtení řádku)";
inline constexpr const char* kLogParseRecord = "Chyba v protokolovacím souboru (zpracování řádku)";
inline constexpr const char* kLogLoadFailed = "Nepodařilo se načíst protokol!";
// Three adjacent literals make one paragraph with no line break.
inline constexpr const char* kOldRecords =
    "V protokolovacím souboru byl objeven záznam o připojení před únorem 2002. Tato verze zatím nepodporuje "
    "zpracování starších záznamů, ale tato možnost se připravuje, proto protokol nemažte! Zatím se staré údaje "
    "nezapočítávají.";

inline constexpr const char* kSettingsBillingPeriod =
    "Při čtení nastavení účetního období se vyskytla chyba! Zkontrolujte si prosím, zda nastavení účetního "
    "období odpovídá Vašim potřebám.";
inline constexpr const char* kSettingsError =
    "Při čtení nastavení programu se vyskytla chyba! Zkontrolujte si prosím, zda nastavení odpovídá Vašim "
    "potřebám.";

inline constexpr const char* kNewVersion =
    "Na Internetu existuje nová verze programu. Chcete přejít na webovou stránku Tarimetr?";
inline constexpr const char* kManualVersionCheck =
    "Chcete přejít na webovou stránku Tarimetr a zjistit, jestli neexistuje nová verze programu?";

inline constexpr const char* kTitleSoundConfirm = "Potvrzení vybraného zvuku";
// Ends with an opening parenthesis, so it is only the start of a text that goes on after it.
inline constexpr const char* kSoundConfirmBefore = "Vyhovuje tento zvuk?\n\n(";
inline constexpr const char* kBrowserFailed = "Nepodařilo se spustit prohlížeč Internetu!";
inline constexpr const char* kMailFailed = "Nepodařilo se spustit emailový program!";

} // namespace tarimetr::msg
