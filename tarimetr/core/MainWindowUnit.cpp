/*
 * Drives the main window, its tray icon and the stopwatch without touching any window itself. Its
 * On handlers update the settings, the stopwatch, the analysis panel, the link unit and the plain
 * view fields, and return WindowActions that the caller carries out, such as resizing, raising,
 * posting a message or opening a dialog. Start comes first: it recovers a connection left by an
 * earlier run, initialises the analysis and asks for the log to be read, whose result comes back
 * through OnLogRead. A running connection is saved to its file at start, at intervals, at stop and
 * when a logging setting changes, so a later start can log it. Budget checks add the live price to
 * the period's cost taken from the analysis totals.
 */
#include <tarimetr/MainWindowUnit.h>

#include <tarimetr/Analysis.h>
#include <tarimetr/HistoryUnit.h>
#include <tarimetr/Messages.h>
#include <tarimetr/ReadOuts.h>
#include <tarimetr/StartUp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

namespace tarimetr {

WindowActions& WindowActions::operator|=(const WindowActions& other)
{
    // Flags are ORed, so a request made by any merged handler survives.
    raise = raise || other.raise;
    resize = resize || other.resize;
    postAnalyse = postAnalyse || other.postAnalyse;
    postWebPage = postWebPage || other.postWebPage;
    openTariffDialog = openTariffDialog || other.openTariffDialog;
    openBillingPeriodDialog = openBillingPeriodDialog || other.openBillingPeriodDialog;
    openNoticesDialog = openNoticesDialog || other.openNoticesDialog;
    openHistory = openHistory || other.openHistory;
    close = close || other.close;
    // The two optional requests are taken over only when set. An empty one never clears a pending
    // request, and a later set one replaces an earlier one.
    if (other.startVersionCheck) {
        startVersionCheck = other.startVersionCheck;
    }
    if (other.readLog) {
        readLog = other.readLog;
    }
    return *this;
}

// Returns the period as year * 100 + month, with the period starting on day uctStart. Example:
// uctStart 15, year 2010, month 1, day 10 falls before the 15th, so the result is 200912; on day
// 20 it is 201001. A uctStart of 0 or 1 always gives the current month.
int BillingPeriodOf(const LocalDateTime& today, std::uint32_t uctStart)
{
    if (today.day >= static_cast<int>(uctStart)) {
        return today.year * 100 + today.month;
    }
    return today.month == 1 ? (today.year - 1) * 100 + 12 : today.year * 100 + today.month - 1;
}

std::string BudgetNoticeText(std::uint32_t budget, std::uint64_t cost)
{
    std::string price = AnalysisPriceText(cost);
    // Leading spaces of the price text are cut so it sits inside the parentheses; a text of spaces
    // only becomes empty.
    price.erase(0, price.find_first_not_of(' '));
    return "Cena připojení v tomto účetním období (" + price + ") přesáhla měsíční rozpočet " + std::to_string(budget) +
           " Kč.";
}

std::string BudgetSpentText(std::uint32_t budget, std::uint64_t cost)
{
    // Amounts are in hundredths: 1205 gives "12,05" and 1250 gives "12,50". The budget is in whole
    // units, so 300 shows as "300,00".
    const auto crowns = [](std::uint64_t hal) {
        const std::uint64_t cents = hal % 100;
        return std::to_string(hal / 100) + (cents < 10 ? ",0" : ",") + std::to_string(cents);
    };
    return crowns(cost) + " / " + crowns(std::uint64_t{budget} * 100) + " Kč";
}

std::uint32_t EditNumber(const std::string& text)
{
    // Empty text gives 0, as does any character other than a digit, including a sign or a space.
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        // Clamping at each step keeps value below 2^32 * 10, which fits in 64 bits, so
        // "99999999999" yields 4294967295 instead of wrapping.
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

MainWindowUnit::MainWindowUnit(MainWindowParts parts) : m_parts(parts) {}

WindowActions MainWindowUnit::Start()
{
    TarimetrSettings& s = m_parts.settings;
    Stopwatch& sw = m_parts.stopwatch;
    // A stored list position outside its list selects "all".
    if (s.filtrDenVTydnu >= WeekdayListEntries().size()) {
        s.filtrDenVTydnu = 0;
    }
    if (s.filtrAnalyzaPasmo >= BandListEntries().size()) {
        s.filtrAnalyzaPasmo = 0;
    }

    RecoverConnection();
    const MainWindowStart shown = StartMainWindow(sw, s, m_parts.clock);
    m_parts.analysis.Init(Today());
    view.holiday = sw.state.holidayFlag;
    view.checkVersion = s.kontrolovatNovouVerzi != 0;
    view.alert = s.zvukUpozorneni != 0;
    view.alertBefore = shown.alertWords.before;
    view.alertAfter = shown.alertWords.after;
    view.alertMinutes = std::to_string(shown.alertMinutes);
    view.tariffCaption = shown.tariffCaption;
    view.greeting = shown.greeting;
    view.mailAddress = s.kontaktniEmail;
    view.weekdaySel = static_cast<int>(s.filtrDenVTydnu);
    view.bandSel = static_cast<int>(s.filtrAnalyzaPasmo);
    view.shortOn = s.kratka != 0;
    view.shortLimit = std::to_string(s.delka);
    view.unfolded = false;
    view.height = WindowHeight::Compact;

    m_parts.tray.AddIcon();

    WindowActions actions;
    // Resize is always requested at start. readLog is requested only when logging is on, and the
    // reading it asks for is applied by OnLogRead.
    actions.resize = true;
    view.logging = s.protokolovat != 0;
    if (view.logging) {
        actions.readLog = m_parts.analysis.RequestRead();
    }
    return actions;
}

WindowActions MainWindowUnit::OnLogRead(LogReading reading, std::uint64_t serial)
{
    WindowActions actions;
    // A reading that arrives after logging was switched off is dropped.
    if (m_parts.settings.protokolovat == 0) {
        return actions;
    }
    const auto result = m_parts.analysis.ApplyReading(std::move(reading), serial, Today());
    // Only Loaded and Failed act; any other result leaves the view as it is.
    if (result == LogLoadResult::Loaded) {
        ShowYearList();
        ShowMonth();
        ShowTotals();
    } else if (result == LogLoadResult::Failed) {
        // Logging goes off, and the window unfolds so the user sees it.
        m_parts.settings.protokolovat = 0;
        view.logging = false;
        actions |= ToggleUnfold();
        // Runs after ToggleUnfold, so its NoLog height is the one kept.
        actions |= ResizeForLogging(false);
        m_parts.tray.SetLogging(false);
        // With logging off, the budget text is cleared.
        ShowBudget(0);
    }
    return actions;
}

void MainWindowUnit::RecoverConnection()
{
    if (m_parts.running == nullptr) {
        return;
    }
    const TarimetrSettings& s = m_parts.settings;
    const RunningConnectionFile left = m_parts.running->Load(s, m_parts.clock.Now());
    using Verdict = RunningConnectionFile::Verdict;
    // Unreadable keeps the file. Damaged and Refused warn and delete it. Whole and Patched go on
    // to be logged. None means no connection was left.
    switch (left.verdict) {
    case Verdict::None:
        return;
    case Verdict::Unreadable:
        // Kept: once it can be read again, the next start logs what it holds.
        m_parts.prompts.ShowMessage(RunningConnectionProblemText(left, m_parts.running->Path()), msg::kTitleWarning,
                                    MessageIcon::Warning);
        return;
    case Verdict::Damaged:
    case Verdict::Refused:
        m_parts.prompts.ShowMessage(RunningConnectionProblemText(left, m_parts.running->Path()), msg::kTitleWarning,
                                    MessageIcon::Warning);
        m_parts.running->Clear();
        return;
    case Verdict::Whole:
    case Verdict::Patched:
        break;
    }
    const RunningConnection& c = left.connection;
    // The rule of "Stop" as the run that timed it had it, else as the settings have it now.
    const LoggingRule rule = c.rule.value_or(LoggingRule::Of(s));
    // A connection the rule would not log is dropped. Only a Patched file is warned of here; the
    // others are cleared silently.
    if (!rule.Logs(c.lastSeen - c.connectionStart)) {
        if (left.verdict == Verdict::Patched) {
            m_parts.prompts.ShowMessage(RunningConnectionProblemText(left, m_parts.running->Path()), msg::kTitleWarning,
                                        MessageIcon::Warning);
        }
        m_parts.running->Clear();
        return;
    }
    // Kept when it cannot be written: the next start tries again.
    if (AppendLogRecord(m_parts.log, rule.logFile, c.Record(), m_parts.prompts)) {
        m_parts.running->Clear();
        // The notice comes only after the record was appended and the file cleared.
        m_parts.prompts.ShowMessage(RecoveredConnectionText(left, s.soubor), msg::kTitleWarning,
                                    MessageIcon::Information);
    }
}

void MainWindowUnit::ShowBudget(std::uint32_t running)
{
    const TarimetrSettings& s = m_parts.settings;
    std::string text;
    if (s.mesicniRozpocet != 0 && s.protokolovat != 0) {
        // running is the live price of a running connection, in hundredths like m_periodCost; the
        // budget is in whole units, hence the * 100.
        const std::uint64_t cost = m_periodCost + running;
        const std::uint64_t limit = std::uint64_t{s.mesicniRozpocet} * 100;
        text = BudgetSpentText(s.mesicniRozpocet, cost);
        // Example: budget 300 gives limit 30000. A cost of 15000 shows 500 permille; a cost of
        // 45000 is capped at 1000 and marks the budget crossed. The guard above keeps limit from
        // being 0.
        view.budgetPermille = static_cast<int>(std::min<std::uint64_t>(cost * 1000 / limit, 1000));
        view.budgetCrossed = cost > limit;
    } else {
        view.budgetPermille = 0;
        view.budgetCrossed = false;
    }
    // The tray hears only of a changed text; an empty text is passed on as well.
    if (text != view.budget) {
        view.budget = text;
        m_parts.tray.SetBudget(text);
    }
}

void MainWindowUnit::CheckBudget(std::uint32_t running)
{
    ShowBudget(running);
    TarimetrSettings& s = m_parts.settings;
    // ShowBudget runs first, so the display follows even when no notice is due.
    if (s.mesicniRozpocet == 0 || s.protokolovat == 0) {
        return;
    }
    const int period = BillingPeriodOf(Today(), s.uctStart);
    const std::uint64_t cost = m_periodCost + running;
    // Nothing is told while cost stays at or below the limit, or once this period has been told.
    if (cost <= std::uint64_t{s.mesicniRozpocet} * 100 ||
        s.rozpocetOznamenProObdobi == static_cast<std::uint32_t>(period)) {
        return;
    }
    // Once per period, also across runs.
    s.rozpocetOznamenProObdobi = static_cast<std::uint32_t>(period);
    const std::string text = BudgetNoticeText(s.mesicniRozpocet, cost);
    // A message box stands in when the tray notice cannot be shown.
    if (!m_parts.tray.Notify(msg::kTitleWarning, text)) {
        m_parts.prompts.ShowMessage(text, msg::kTitleWarning, MessageIcon::Information);
    }
}

void MainWindowUnit::SaveRunning()
{
    if (m_parts.running == nullptr) {
        return;
    }
    const StopwatchState& st = m_parts.stopwatch.state;
    const TarimetrSettings& s = m_parts.settings;
    // The snapshot holds the tariff programs, holiday flag, live price and logging rule, so
    // RecoverConnection can log it as this run would.
    m_parts.running->Save({st.connectionStart, st.lastTick, static_cast<int>(s.cenovyProgram),
                           static_cast<int>(s.internetovyCenovyProgram), st.holidayFlag, st.livePrice,
                           LoggingRule::Of(s)});
    // OnTick measures the save interval from here.
    m_lastSaved = st.lastTick;
}

// ---- the stopwatch ----

WindowActions MainWindowUnit::OnStartStop()
{
    // The link unit hears of each press before the connection toggles.
    m_link.OnManual();
    return m_parts.stopwatch.state.running ? StopConnection() : StartConnection();
}

WindowActions MainWindowUnit::StartConnection()
{
    Stopwatch& sw = m_parts.stopwatch;
    m_parts.tray.SetRunning();
    // Reads the alert edit now, so zvukPerioda is stored before the stopwatch starts with those
    // minutes.
    const std::uint32_t alertMinutes = ReadAlertPeriod();
    sw.StartConnection(alertMinutes, EditNumber(view.shortLimit));
    // Saved at once, so a crash right after Start still leaves the connection to recover.
    SaveRunning();
    // Reminders count from the start of this connection.
    m_reminderBase = 0;
    view.holiday = sw.state.holidayFlag;
    view.alert = m_parts.settings.zvukUpozorneni != 0;
    // The tooltip hears all three at the start, even a text that reads as before.
    view.elapsed = sw.elapsedText;
    view.countdown = sw.countdownText;
    view.price = sw.priceText;
    m_parts.tray.SetLiveDuration(sw.elapsedText);
    m_parts.tray.SetLiveCountdown(sw.countdownText);
    m_parts.tray.SetLivePrice(sw.priceText);
    // The first unit is charged at Start: it alone can pass the budget.
    CheckBudget(sw.state.livePrice);
    ShowRunning();
    return {};
}

WindowActions MainWindowUnit::StopConnection()
{
    Stopwatch& sw = m_parts.stopwatch;
    m_parts.tray.SetStopped();
    const auto record = sw.StopConnection(EditNumber(view.shortLimit));
    ShowRunning();
    ShowBudget(0);
    WindowActions actions;
    // Without a record there is nothing to log, so the saved file is dropped.
    if (!record) {
        if (m_parts.running != nullptr) {
            m_parts.running->Clear();
        }
        return actions;
    }
    // Saved with its end first: when the append fails, the next start logs it.
    SaveRunning();
    if (AppendLogRecord(m_parts.log, m_parts.settings.soubor, *record, m_parts.prompts)) {
        if (m_parts.running != nullptr) {
            m_parts.running->Clear();
        }
        // Reloaded only after a successful append, so the totals include this connection.
        actions |= ReloadLog();
    }
    return actions;
}

void MainWindowUnit::ShowRunning()
{
    const Stopwatch& sw = m_parts.stopwatch;
    view.startStop = sw.buttonText;
    view.editsEnabled = sw.editsEnabled;
    // Ticking goes on while a version check is outstanding, even with the stopwatch stopped.
    view.ticking = sw.state.running || m_versionBusy;
}

void MainWindowUnit::ShowLive()
{
    const Stopwatch& sw = m_parts.stopwatch;
    // The tooltip hears of a text only when it changed, that is about once a second.
    if (view.elapsed != sw.elapsedText) {
        view.elapsed = sw.elapsedText;
        m_parts.tray.SetLiveDuration(view.elapsed);
    }
    if (view.countdown != sw.countdownText) {
        view.countdown = sw.countdownText;
        m_parts.tray.SetLiveCountdown(view.countdown);
    }
    if (view.price != sw.priceText) {
        view.price = sw.priceText;
        m_parts.tray.SetLivePrice(view.price);
        // The budget is checked whenever the live price text changes, since that is when the cost
        // changes.
        CheckBudget(sw.state.livePrice);
    }
    view.holiday = sw.state.holidayFlag;
}

WindowActions MainWindowUnit::OnTick()
{
    WindowActions actions;
    Stopwatch& sw = m_parts.stopwatch;
    // A question asked from a tick runs its own event loop; the ticks it lets through wait.
    if (m_inTick || !sw.state.running) {
        ShowRunning();
        return actions;
    }
    // While holding, the stopwatch is not ticked. Only the link unit runs, and its Stop ends the
    // connection once kFlapSeconds have passed since the drop.
    if (m_link.Holding()) {
        // The link is down: the connection is not counted on while it may come back.
        if (m_link.OnTick(sw.state.running, m_parts.clock.Now()) == LinkCommand::Stop) {
            actions |= StopConnection();
        }
        ShowRunning();
        return actions;
    }
    // Set before Tick and Remind, whose question may let another tick in; that tick then returns
    // at the check above.
    m_inTick = true;
    const TickResult result = sw.Tick();
    ShowLive();
    // The snapshot is renewed once lastTick is kSaveInterval past m_lastSaved.
    if (sw.state.lastTick - m_lastSaved >= RunningConnectionStore::kSaveInterval) {
        SaveRunning();
    }
    actions |= Remind();
    // Remind may have stopped the connection; then no alert sounds and no version check starts.
    if (!sw.state.running) {
        m_inTick = false;
        return actions;
    }
    if (result.playAlert) {
        m_parts.sound.Play(m_parts.settings.zvuk);
        actions.raise = true;
    }
    // Only one version check runs at a time; OnVersionResult clears m_versionBusy.
    if (result.checkVersion && !m_versionBusy) {
        m_versionBusy = true;
        actions.startVersionCheck = VersionServerFor(m_parts.settings);
    }
    ShowRunning();
    m_inTick = false;
    return actions;
}

WindowActions MainWindowUnit::Remind()
{
    const Stopwatch& sw = m_parts.stopwatch;
    const std::uint32_t hours = m_parts.settings.pripominkaPoHodinach;
    const std::int64_t elapsed = sw.state.lastTick - sw.state.connectionStart;
    // Zero hours switches reminders off. Example: with 2 hours, the question comes once elapsed
    // reaches 7200 seconds. A Yes at 7300 sets the base to 7300, so the next question comes at
    // 14500.
    if (hours == 0 || elapsed - m_reminderBase < std::int64_t{hours} * 3600) {
        return {};
    }
    const std::string text = "Připojení se měří už " + ElapsedText(elapsed) +
                             ". Jste stále připojeni?\n\nOdpovíte-li Ne, měření skončí k času této otázky (" +
                             TimeOfDayText(LocalTimeOf(sw.state.lastTick)) + ").";
    if (m_parts.prompts.AskYesNo(text, msg::kTitleQuestion)) {
        // The next reminder counts from the answer, not from the question.
        m_reminderBase = m_parts.clock.Now() - sw.state.connectionStart;
        return {};
    }
    // A No ends the connection, logging it as Stop would.
    return StopConnection();
}

WindowActions MainWindowUnit::OnVersionResult(int result)
{
    Stopwatch& sw = m_parts.stopwatch;
    if (HandleVersionResult(result, sw.versionCheck, m_parts.settings, sw.state.programStart, m_parts.prompts)) {
        OpenWebPage(kDownloadPage);
    }
    // Cleared after the result is handled, so another check may start later.
    m_versionBusy = false;
    ShowRunning();
    return {};
}

WindowActions MainWindowUnit::OnHoliday()
{
    m_parts.stopwatch.ToggleHoliday();
    // The view mirrors the stopwatch's flag rather than toggling its own.
    view.holiday = m_parts.stopwatch.state.holidayFlag;
    return {};
}

WindowActions MainWindowUnit::OnInfo()
{
    return ToggleUnfold();
}

WindowActions MainWindowUnit::ToggleUnfold()
{
    const bool logging = m_parts.settings.protokolovat != 0;
    // Unfolding picks Full with logging and NoLog without; folding always returns to Compact.
    view.height = view.unfolded ? WindowHeight::Compact : (logging ? WindowHeight::Full : WindowHeight::NoLog);
    view.unfolded = !view.unfolded;
    WindowActions actions;
    actions.resize = true;
    return actions;
}

WindowActions MainWindowUnit::ResizeForLogging(bool on)
{
    view.height = on ? WindowHeight::Full : WindowHeight::NoLog;
    WindowActions actions;
    actions.resize = true;
    return actions;
}

WindowActions MainWindowUnit::OnClose()
{
    WindowActions actions;
    // A running connection is stopped and logged before closing.
    if (m_parts.stopwatch.state.running) {
        actions |= StopConnection();
    }
    // Both edits are written to the settings here, as typing alone never stores them.
    ReadAlertPeriod();
    m_parts.settings.delka = EditNumber(view.shortLimit);
    view.ticking = false;
    actions.close = true;
    return actions;
}

// ---- the settings ----

WindowActions MainWindowUnit::OnWww()
{
    // The page opens from the event loop, as a posted message would.
    WindowActions actions;
    // OnWebPage opens the page when the posted message comes back.
    actions.postWebPage = true;
    return actions;
}

WindowActions MainWindowUnit::OnWebPage()
{
    OpenWebPage(kProductPage);
    return {};
}

void MainWindowUnit::OpenWebPage(const char* path)
{
    const TarimetrSettings& s = m_parts.settings;
    std::string url = "http://" + s.webovyServer;
    // The port is written only when it is not 80.
    if (s.webovyPort != 80) {
        url += ":" + std::to_string(s.webovyPort);
    }
    url += path;
    if (!m_parts.urls.Open(url)) {
        m_parts.prompts.ShowMessage(msg::kBrowserFailed, msg::kTitleError, MessageIcon::Error);
    }
}

WindowActions MainWindowUnit::OnMail()
{
    if (!m_parts.urls.Open("mailto:" + m_parts.settings.kontaktniEmail + "?Subject=Tarimetr")) {
        m_parts.prompts.ShowMessage(msg::kMailFailed, msg::kTitleError, MessageIcon::Error);
    }
    return {};
}

WindowActions MainWindowUnit::OnTariff()
{
    WindowActions actions;
    actions.openTariffDialog = true;
    return actions;
}

WindowActions MainWindowUnit::OnTariffDialogClosed()
{
    const TarimetrSettings& s = m_parts.settings;
    // The caption follows whatever programs the dialog left in the settings.
    view.tariffCaption = TariffCaption(static_cast<int>(s.cenovyProgram), static_cast<int>(s.internetovyCenovyProgram));
    return {};
}

void MainWindowUnit::SetAlertLabels(std::uint32_t minutes)
{
    const AlertPeriodWords words = AlertPeriodLabels(minutes);
    view.alertBefore = words.before;
    view.alertAfter = words.after;
    // Zero minutes cannot alert, so the sound option goes off in both settings and view.
    if (minutes == 0) {
        m_parts.settings.zvukUpozorneni = 0;
        view.alert = false;
    }
}

std::uint32_t MainWindowUnit::ReadAlertPeriod()
{
    const std::uint32_t minutes = EditNumber(view.alertMinutes);
    SetAlertLabels(minutes);
    // Stored in seconds: 90 minutes become 5400, and a product above 32 bits is clamped to its
    // maximum.
    m_parts.settings.zvukPerioda = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{minutes} * 60, std::numeric_limits<std::uint32_t>::max()));
    return minutes;
}

WindowActions MainWindowUnit::OnAlert()
{
    TarimetrSettings& s = m_parts.settings;
    // Switching on needs a chosen and confirmed sound; cancelling the file choice leaves the
    // option as it was.
    if (s.zvukUpozorneni != 0) {
        s.zvukUpozorneni = 0;
    } else if (ChooseAlertSound()) {
        m_parts.stopwatch.AlertSwitchedOn();
    }
    view.alert = s.zvukUpozorneni != 0;
    return {};
}

bool MainWindowUnit::ChooseAlertSound()
{
    TarimetrSettings& s = m_parts.settings;
    // Repeats until a sound is confirmed or the file choice is cancelled. A rejected file stays in
    // s.zvuk and becomes the next dialog's starting point.
    for (;;) {
        FileChoice request;
        request.title = "Výběr zvukového upozornění";
        request.filters = {"Zvukové soubory (*.wav)"};
        request.initial = s.zvuk;
        request.mustExist = true;
        const auto path = m_parts.prompts.ChooseFile(request);
        if (!path) {
            return false;
        }
        s.zvuk = *path;
        m_parts.sound.Play(s.zvuk);
        // The sound starts before the question covers it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (m_parts.prompts.AskYesNo(msg::kSoundConfirmBefore + s.zvuk + ")", msg::kTitleSoundConfirm)) {
            return true;
        }
    }
}

WindowActions MainWindowUnit::OnAlertMinutesEdited(const std::string& text)
{
    // Read at "Start" and on closing only.
    view.alertMinutes = text;
    return {};
}

WindowActions MainWindowUnit::OnCheckVersion()
{
    TarimetrSettings& s = m_parts.settings;
    s.kontrolovatNovouVerzi = s.kontrolovatNovouVerzi != 0 ? 0 : 1;
    view.checkVersion = s.kontrolovatNovouVerzi != 0;
    return {};
}

WindowActions MainWindowUnit::OnLogging()
{
    TarimetrSettings& s = m_parts.settings;
    WindowActions actions;
    // Switching off needs no file; switching on asks for one and is abandoned when the choice is
    // cancelled.
    if (s.protokolovat != 0) {
        s.protokolovat = 0;
        view.logging = false;
        actions |= ResizeForLogging(false);
    } else {
        FileChoice request;
        request.title = "Výběr protokolovacího souboru";
        request.filters = {"Textové soubory (*.txt)", "Všechny soubory (*)"};
        request.initial = s.soubor;
        request.mustExist = false;
        if (const auto path = m_parts.prompts.ChooseFile(request)) {
            s.soubor = *path;
            s.protokolovat = 1;
            view.logging = true;
            // Said now rather than at the first "Stop": a folder, a FIFO or a device is no log, and a
            // log that cannot be written loses the connections of this run.
            if (!CreateLogIfMissing(m_parts.log, s.soubor)) {
                m_parts.prompts.ShowMessage(msg::kLogWriteFailed, msg::kTitleError, MessageIcon::Error);
            }
            actions |= ResizeForLogging(true);
            m_parts.tray.SetLogging(true);
            // If this load fails, LoadLogAndShow calls OnLogging again. Logging is on by then, so
            // that call takes the switch-off branch and does not recurse further.
            actions |= LoadLogAndShow();
        } else {
            view.logging = false;
        }
    }
    // Set again after both branches, so a cancelled choice also leaves the tray showing logging
    // off.
    m_parts.tray.SetLogging(s.protokolovat != 0);
    if (s.protokolovat == 0) {
        ShowBudget(0); // no log, nothing to count the period from
    }
    // The settings are saved only at the end: a crash before it must still log where this run would.
    if (m_parts.stopwatch.state.running) {
        SaveRunning();
    }
    return actions;
}

// ---- the analysis panel ----

WindowActions MainWindowUnit::PostAnalyse()
{
    WindowActions actions;
    // Many selection changes before the posted message arrives lead to one analysis; OnAnalyse
    // clears the flag.
    if (!m_analysePosted) {
        m_analysePosted = true;
        actions.postAnalyse = true;
    }
    return actions;
}

WindowActions MainWindowUnit::OnAnalyse()
{
    m_analysePosted = false;
    m_parts.analysis.Analyse();
    ShowTotals();
    return {};
}

void MainWindowUnit::ShowTotals()
{
    {
        const TarimetrSettings& s = m_parts.settings;
        // Totals of the current billing period give m_periodCost. Example: period 201003 gives
        // yearSel 9 and monthSel 3.
        const int period = BillingPeriodOf(Today(), s.uctStart);
        AnalysisFilters f;
        f.yearSel = period / 100 - 2001;
        f.monthSel = period % 100;
        f.uctStart = static_cast<int>(s.uctStart);
        f.uctStartNext = static_cast<int>(s.uctStartNext);
        m_periodCost = m_parts.analysis.Totals(f).price;
        // No live price is added here; only the stored period cost is checked.
        CheckBudget(0);
    }
    const AnalysisPanel& a = m_parts.analysis;
    view.totalTime = a.totalTimeText;
    view.chargedTime = a.chargedTimeText;
    view.totalPrice = a.totalPriceText;
    m_parts.tray.SetTotalTime(a.totalTimeText);
    m_parts.tray.SetChargedTime(a.chargedTimeText);
    m_parts.tray.SetTotalPrice(a.totalPriceText);
}

void MainWindowUnit::ShowYearList()
{
    view.years = m_parts.analysis.book.years.Entries();
    view.yearSel = m_parts.analysis.yearSel;
}

void MainWindowUnit::ShowMonth()
{
    view.yearSel = m_parts.analysis.yearSel;
    view.monthSel = m_parts.analysis.monthSel;
}

WindowActions MainWindowUnit::OnYearSelected(int position)
{
    view.yearSel = position;
    // The view keeps the raw position, which may be negative, while the analysis gets at least 0.
    m_parts.analysis.yearSel = std::max(0, position);
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnMonthSelected(int position)
{
    view.monthSel = position;
    m_parts.analysis.monthSel = std::max(0, position);
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnWeekdaySelected(int position)
{
    view.weekdaySel = position;
    m_parts.settings.filtrDenVTydnu = static_cast<std::uint32_t>(std::max(0, position));
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnBandSelected(int position)
{
    view.bandSel = position;
    m_parts.settings.filtrAnalyzaPasmo = static_cast<std::uint32_t>(std::max(0, position));
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnLastMonth()
{
    // The analysis picks the month, and the view then follows its selection.
    m_parts.analysis.SelectLastMonth(Today());
    ShowMonth();
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnThisMonth()
{
    m_parts.analysis.SelectThisMonth(Today());
    ShowMonth();
    return PostAnalyse();
}

WindowActions MainWindowUnit::OnReload()
{
    return ReloadLog();
}

WindowActions MainWindowUnit::ReloadLog()
{
    // Only a successful reload refreshes the year list and totals; the month selection stays.
    if (m_parts.analysis.ReloadLog() == LogLoadResult::Loaded) {
        ShowYearList();
        ShowTotals();
    }
    return {};
}

WindowActions MainWindowUnit::LoadLogAndShow()
{
    WindowActions actions;
    const LogLoadResult result = m_parts.analysis.LoadLogAndShow(Today());
    if (result == LogLoadResult::Loaded) {
        ShowYearList();
        ShowMonth();
        ShowTotals();
    } else if (result == LogLoadResult::Failed) {
        // A failed load unfolds the window and switches logging off through OnLogging.
        actions |= ToggleUnfold();
        actions |= OnLogging();
    }
    return actions;
}

WindowActions MainWindowUnit::OnShort()
{
    TarimetrSettings& s = m_parts.settings;
    s.kratka = s.kratka != 0 ? 0 : 1;
    view.shortOn = s.kratka != 0;
    // A running connection's snapshot is saved again, so its logging rule is taken from the
    // settings anew.
    if (m_parts.stopwatch.state.running) {
        SaveRunning();
    }
    return {};
}

WindowActions MainWindowUnit::OnShortLimitEdited(const std::string& text)
{
    // Read at "Start", at "Stop" and on closing.
    view.shortLimit = text;
    return {};
}

WindowActions MainWindowUnit::OnMonths()
{
    WindowActions actions;
    actions.openBillingPeriodDialog = true;
    return actions;
}

WindowActions MainWindowUnit::OnNoticesChosen(std::uint32_t hours, std::uint32_t budget)
{
    TarimetrSettings& s = m_parts.settings;
    s.pripominkaPoHodinach = std::min(hours, kMaxReminderHours);
    budget = std::min(budget, kMaxMonthlyBudget);
    // Only a changed budget resets the told period and checks at once, with the live price if a
    // connection runs.
    if (budget != s.mesicniRozpocet) {
        // A new budget is told of anew, also in a period told of before.
        s.mesicniRozpocet = budget;
        s.rozpocetOznamenProObdobi = 0;
        CheckBudget(m_parts.stopwatch.state.running ? m_parts.stopwatch.state.livePrice : 0);
    }
    return {};
}

WindowActions MainWindowUnit::OnLinkOptions()
{
    WindowActions actions;
    actions.openLinkDialog = true;
    return actions;
}

WindowActions MainWindowUnit::OnLinkChosen(bool on, const std::string& interfaces)
{
    TarimetrSettings& s = m_parts.settings;
    s.automatickyStart = on ? 1 : 0;
    s.rozhrani = interfaces;
    if (!on) {
        m_link.Reset();
    }
    return {};
}

WindowActions MainWindowUnit::OnLinkNotice(const LinkNotice& notice)
{
    const TarimetrSettings& s = m_parts.settings;
    // Followed also while the option is off, so that switching it on knows the link's state.
    const LinkCommand command =
        m_link.OnNotice(notice, s.rozhrani, m_parts.stopwatch.state.running, m_parts.clock.Now());
    if (s.automatickyStart == 0) {
        m_link.Reset();
        return {};
    }
    // Only Start acts here. Hold and Resume work through Holding(), which makes OnTick skip or go
    // on ticking, and Stop comes from OnTick once a hold has lasted too long.
    switch (command) {
    case LinkCommand::Start:
        return StartConnection();
    case LinkCommand::Hold:
    case LinkCommand::Resume:
    case LinkCommand::None:
    case LinkCommand::Stop:
        break;
    }
    ShowRunning();
    return {};
}

// ---- the tray icon ----

WindowActions MainWindowUnit::OnTrayLeftClick()
{
    WindowActions actions;
    actions.raise = true;
    return actions;
}

std::vector<TrayMenuItem> MainWindowUnit::TrayMenu() const
{
    // History and export are offered according to view.logging; export also needs an exporter.
    return {
        {TrayCommand::ShowStrip, "Zobrazit Tarimetr", false, true},
        {TrayCommand::StartStop, view.startStop, false, true},
        // The history is the log's: without logging there is none to show.
        {TrayCommand::History, "Historie spojení...", true, view.logging},
        {TrayCommand::ExportCsv, "Export do CSV...", false, view.logging && m_parts.exports != nullptr},
        {TrayCommand::Notices, "Upozornění...", true, true},
        {TrayCommand::Quit, "Konec", true, true},
    };
}

WindowActions MainWindowUnit::OnTrayCommand(TrayCommand command)
{
    switch (command) {
    case TrayCommand::ShowStrip:
        return OnTrayLeftClick();
    case TrayCommand::StartStop:
        return OnStartStop();
    case TrayCommand::History: {
        WindowActions actions;
        actions.openHistory = view.logging;
        return actions;
    }
    case TrayCommand::ExportCsv:
        // The same condition as in TrayMenu guards a command that arrives anyway.
        if (view.logging && m_parts.exports != nullptr) {
            // The selection of the analysis panel, as its totals show it.
            ExportHistoryCsv(m_parts.analysis.history.Rows(m_parts.analysis.Filters()), m_parts.settings.soubor,
                             m_parts.prompts, *m_parts.exports);
        }
        return {};
    case TrayCommand::Notices: {
        WindowActions actions;
        actions.openNoticesDialog = true;
        return actions;
    }
    case TrayCommand::Quit:
        // Quit goes through OnClose, so a running connection is logged first.
        return OnClose();
    }
    return {};
}

} // namespace tarimetr
