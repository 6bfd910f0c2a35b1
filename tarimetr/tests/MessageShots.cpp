// Pictures of every message box the program shows, reached through the code that shows it and put
// up by the real message boxes, saved as PNG files into $SHOT_DIR with the box's caption drawn above
// it (the offscreen platform has no window frame). Each box is checked for its title, icon, text and
// buttons before it is answered; the greeting banner of a holiday comes along.
#include "GuiFakes.h"
#include "MemorySettingsStore.h"
#include "TestSupport.h"
#include <testing/ShotDir.h>

#include <tarimetr/AnalysisPanel.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/HistoryUnit.h>
#include <tarimetr/HistoryWindow.h>
#include <tarimetr/InstanceLock.h>
#include <tarimetr/MainDialog.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>
#include <tarimetr/StartUp.h>
#include <tarimetr/VersionCheck.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>
#include <testing/TempDir.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

using namespace tarimetr;

namespace {

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

/// One message box that is to come up next.
struct Expected
{
    QString shot; ///< the picture's name; none for a box already pictured elsewhere
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton answer; ///< the button pressed; Yes and No for questions, else Ok
};

/// Watches for the application's modal message box, checks it against the next expected one,
/// saves its picture and presses the expected answer.
class MessageCatcher : public QObject
{
public:
    explicit MessageCatcher(QDir dir) : m_dir(std::move(dir))
    {
        connect(&m_poll, &QTimer::timeout, this, &MessageCatcher::Look);
        m_poll.start(10);
    }

    std::deque<Expected> pending;
    QStringList faults;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        if (pending.empty()) {
            faults << QStringLiteral("unexpected message \"%1\"").arg(box->text());
            box->reject();
            return;
        }
        const Expected want = pending.front();
        pending.pop_front();
        const QString who = want.shot.isEmpty() ? want.text : want.shot;
        const bool question = want.answer == QMessageBox::Yes || want.answer == QMessageBox::No;
        const QMessageBox::StandardButtons buttons =
            question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::StandardButtons(QMessageBox::Ok);
        if (box->windowTitle() != want.title)
            faults << who + QStringLiteral(": title \"%1\"").arg(box->windowTitle());
        if (box->text() != want.text)
            faults << who + QStringLiteral(": text \"%1\"").arg(box->text());
        if (box->icon() != want.icon)
            faults << who + QStringLiteral(": icon %1").arg(box->icon());
        if (box->standardButtons() != buttons)
            faults << who + QStringLiteral(": buttons %1").arg(box->standardButtons().toInt());
        if (question && box->standardButtons() == buttons &&
            (box->button(QMessageBox::Yes)->text() != QStringLiteral("Ano") ||
             box->button(QMessageBox::No)->text() != QStringLiteral("Ne")))
            faults << who + QStringLiteral(": the answers are not \"Ano\" and \"Ne\"");
        if (!(box->windowFlags() & Qt::WindowStaysOnTopHint))
            faults << who + QStringLiteral(": may hide behind the window");
        if (!want.shot.isEmpty()) {
            const QString path = m_dir.filePath(want.shot + QStringLiteral(".png"));
            if (!QTest::qWaitForWindowExposed(box) || !Framed(*box).save(path))
                faults << want.shot + QStringLiteral(": not saved to ") + path;
        }
        if (QAbstractButton* press = box->button(want.answer))
            press->click();
        else
            box->reject();
    }

    /// The box under a caption bar with its title.
    static QImage Framed(QWidget& box)
    {
        const QImage body = box.grab().toImage();
        QFont font = box.font();
        font.setBold(true);
        const int caption = QFontMetrics(font).height() + 8;
        QImage framed(body.width() + 2, body.height() + caption + 1, QImage::Format_RGB32);
        framed.fill(QColor(0x40, 0x40, 0x40));
        QPainter painter(&framed);
        painter.fillRect(1, 1, body.width(), caption - 1, QColor(0x1f, 0x4e, 0x8c));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 1, body.width() - 16, caption - 1), Qt::AlignLeft | Qt::AlignVCenter,
                         box.windowTitle());
        painter.drawImage(1, caption, body);
        return framed;
    }

    QDir m_dir;
    QTimer m_poll;
};

class FixedLock : public InstanceLock
{
public:
    explicit FixedLock(Claim claim) : m_claim(claim) {}
    Claim Acquire() override { return m_claim; }

private:
    Claim m_claim;
};

/// The window on real message boxes, with the clock at 09:00 of the given Prague day.
struct Window
{
    testsupport::TempDir dir{"tarimetr-shots"};
    TarimetrSettings settings;
    test::FakeClock clock;
    ScriptedFilePrompts prompts;
    PosixLogFile log;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    test::RecordingTrayHost trayHost;
    TrayToolTip tray{trayHost};
    test::MemoryStateFile stateFile;
    test::MemoryExportFile exports;
    RunningConnectionStore running{stateFile, "bezici-spojeni.txt"};
    std::unique_ptr<Stopwatch> stopwatch;
    std::unique_ptr<AnalysisPanel> analysis;
    std::unique_ptr<MainWindowUnit> unit;
    std::unique_ptr<HistoryUnit> history;
    std::unique_ptr<MainDialog> window;

    Window(int year, int month, int day) : clock(test::PragueTime(year, month, day, 9, 0, 0))
    {
        settings.casPosledniKontrolyNoveVerze = clock.now;
    }
    ~Window() { prompts.boxes.SetParent(nullptr); }

    MainDialog& Open()
    {
        stopwatch = std::make_unique<Stopwatch>(settings, clock, clock.now);
        analysis = std::make_unique<AnalysisPanel>(settings, prompts);
        unit = std::make_unique<MainWindowUnit>(MainWindowParts{settings, *stopwatch, *analysis, tray, clock, prompts,
                                                                log, sound, urls, &running, &exports});
        history = std::make_unique<HistoryUnit>(*analysis, settings, prompts, exports);
        window = std::make_unique<MainDialog>(*unit, std::make_shared<test::FakeHttpClient>(), history.get());
        prompts.boxes.SetParent(window.get());
        window->show();
        // The log is read off the window's thread; its messages come from the event loop.
        if (!QTest::qWaitFor([this] { return !window->LogReadPending(); }, 10000))
            qFatal("the log was not read");
        return *window;
    }

    void Click(const char* name) const
    {
        auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
        if (button == nullptr)
            qFatal("no control %s", name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

class MessageShots : public QObject
{
    Q_OBJECT

private:
    QDir m_dir;
    std::unique_ptr<MessageCatcher> m_catcher;

    void Expect(const char* shot, const char* title, const QString& text, QMessageBox::Icon icon,
                QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        const QString name = *shot != '\0' ? QStringLiteral("tarimetr-msg-") + Q(shot) : QString();
        m_catcher->pending.push_back({name, Q(title), text, icon, answer});
    }
    void Expect(const char* shot, const char* title, const char* text, QMessageBox::Icon icon,
                QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        Expect(shot, title, Q(text), icon, answer);
    }

    /// Every expected box has come and looked as it should.
    void AllShown()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_catcher->pending.empty(), 5000);
        QVERIFY2(m_catcher->faults.isEmpty(), qPrintable(m_catcher->faults.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        const std::optional<QDir> dir = testsupport::ShotDir();
        if (!dir)
            QSKIP("SHOT_DIR is not set");
        m_dir = *dir;
        test::UsePragueTime();
    }

    void init() { m_catcher = std::make_unique<MessageCatcher>(m_dir); }
    void cleanup()
    {
        if (m_catcher != nullptr && !m_catcher->pending.empty())
            qWarning("not shown: %s", qPrintable(m_catcher->pending.front().shot));
        m_catcher.reset();
    }

    // The start: another copy, no lock at all, a clock before the program existed, damaged settings.
    void startMessages()
    {
        QtPrompts prompts;
        const auto defaults = [] { return DefaultPaths{"/tmp/protokol.txt", "/tmp/zvuk.wav"}; };
        test::FakeClock clock{test::PragueTime(2026, 3, 2, 9, 0, 0)};
        MemorySettingsStore none;

        Expect("already-running", msg::kTitleInfo, msg::kAlreadyRunning, QMessageBox::Critical);
        FixedLock held(InstanceLock::Claim::HeldByAnother);
        QCOMPARE(StartProgram(clock, held, none, defaults, prompts).exitCode, std::optional<int>(0));
        Expect("allocation-failed", msg::kTitleError, msg::kAllocationFailed, QMessageBox::Critical);
        FixedLock failed(InstanceLock::Claim::Failed);
        QVERIFY(StartProgram(clock, failed, none, defaults, prompts).exitCode.value_or(0) != 0);
        AllShown();

        FixedLock mine(InstanceLock::Claim::Acquired);
        Expect("clock-too-early", msg::kTitleWarning, msg::kClockTooEarly, QMessageBox::Warning);
        test::FakeClock early{test::PragueTime(2002, 1, 31, 23, 0, 0)};
        StartProgram(early, mine, none, defaults, prompts);
        AllShown();

        // One day of the billing period out of range; then a key that exists but does not read.
        MemorySettingsStore period;
        period.openResult = StoreResult::Read;
        period.values = {{"uctStart", std::uint32_t{32}}, {"uctStartNext", std::uint32_t{5}}};
        Expect("settings-billing-period", msg::kTitleError, msg::kSettingsBillingPeriod, QMessageBox::Critical);
        StartProgram(clock, mine, period, defaults, prompts);
        MemorySettingsStore broken;
        broken.openResult = StoreResult::Read;
        broken.values = {{"delka", MemorySettingsStore::Broken{}}};
        Expect("settings-error", msg::kTitleError, msg::kSettingsError, QMessageBox::Critical);
        StartProgram(clock, mine, broken, defaults, prompts);
        AllShown();
    }

    // A log path that is a folder fails at the window's start and switches logging off.
    void logThatCannotBeRead()
    {
        Window w(2026, 3, 2);
        w.settings.protokolovat = 1;
        w.settings.soubor = w.dir.path().string();
        Expect("log-load-failed", msg::kTitleError, msg::kLogLoadFailed, QMessageBox::Critical);
        w.Open();
        AllShown();
        QTRY_COMPARE(w.settings.protokolovat, 0u);
    }

    // A record cut short, a record with a weekday the reader does not know, a record from before
    // February 2002 (told once), and a log that cannot be written.
    void logMessages()
    {
        testsupport::TempDir dir("tarimetr-shots-log");
        const std::string monday = "2002.03.04 2-0 Po   09:00:00 -> 09:00:30 = 0:00:30   2,80 K\xE8\r\n";
        std::string badDay = monday;
        badDay.replace(15, 2, "Xx");
        const std::string old = BuildLogRecord(
            {test::PragueTime(2001, 12, 3, 9, 0, 0), test::PragueTime(2001, 12, 3, 9, 1, 0), 2, 0, false, 280});
        dir.Write("cut.txt", std::string(kLogHeaderRecord) + monday.substr(0, 30));
        dir.Write("bad.txt", std::string(kLogHeaderRecord) + badDay);
        dir.Write("old.txt", std::string(kLogHeaderRecord) + old + monday);

        QtPrompts prompts;
        TarimetrSettings settings;
        AnalysisPanel panel(settings, prompts);
        settings.soubor = dir.File("cut.txt");
        Expect("log-read-record", msg::kTitleError, msg::kLogReadRecord, QMessageBox::Critical);
        Expect("", msg::kTitleError, msg::kLogLoadFailed, QMessageBox::Critical);
        QCOMPARE(panel.ReloadLog(), LogLoadResult::Failed);
        settings.soubor = dir.File("bad.txt");
        Expect("log-parse-record", msg::kTitleError, msg::kLogParseRecord, QMessageBox::Critical);
        Expect("", msg::kTitleError, msg::kLogLoadFailed, QMessageBox::Critical);
        QCOMPARE(panel.ReloadLog(), LogLoadResult::Failed);
        AllShown();

        settings.soubor = dir.File("old.txt");
        Expect("log-old-records", msg::kTitleWarning, msg::kOldRecords, QMessageBox::Information);
        QCOMPARE(panel.ReloadLog(), LogLoadResult::Loaded);
        QCOMPARE(panel.ReloadLog(), LogLoadResult::Loaded);
        AllShown();

        test::FakeLogFile files;
        files.fail = true;
        Expect("log-write-failed", msg::kTitleError, msg::kLogWriteFailed, QMessageBox::Critical);
        QVERIFY(!AppendLogRecord(files, dir.File("new.txt"), {}, prompts));
        AllShown();
    }

    // The alert sound question, and WWW and e-mail without a program to open them.
    void windowMessages()
    {
        Window w(2026, 3, 2);
        w.urls.result = false;
        w.prompts.files = {"/usr/share/sounds/upozorneni.wav"};
        w.Open();
        Expect("sound-confirm", msg::kTitleSoundConfirm,
               QStringLiteral("Vyhovuje tento zvuk?\n\n(/usr/share/sounds/upozorneni.wav)"), QMessageBox::Question,
               QMessageBox::Yes);
        w.Click("c1023");
        AllShown();
        QCOMPARE(w.settings.zvukUpozorneni, 1u);

        Expect("browser-failed", msg::kTitleError, msg::kBrowserFailed, QMessageBox::Critical);
        w.Click("c1017");
        AllShown();
        Expect("mail-failed", msg::kTitleError, msg::kMailFailed, QMessageBox::Critical);
        w.Click("c1030");
        AllShown();
    }

    // A connection that a crash left unfinished is logged at the next start; the log then holds more
    // than the monthly budget, and without a tray the notice comes as a message box.
    void recoveredConnectionAndBudget()
    {
        Window w(2026, 3, 2);
        w.settings.protokolovat = 1;
        w.settings.soubor = w.dir.File("protokol.txt");
        w.settings.kratka = 0;
        w.settings.mesicniRozpocet = 5;
        w.trayHost.available = false;
        const RunningConnection left{
            test::PragueTime(2026, 3, 1, 20, 0, 0), test::PragueTime(2026, 3, 1, 20, 12, 34), 2, 0, false, 625};
        w.running.Save(left);
        Expect("connection-recovered", msg::kTitleWarning, Q(RecoveredConnectionText(left).c_str()),
               QMessageBox::Information);
        Expect("budget-crossed", msg::kTitleWarning, Q(BudgetNoticeText(5, 625).c_str()), QMessageBox::Information);
        w.Open();
        AllShown();
        QCOMPARE(w.settings.rozpocetOznamenProObdobi, 202603u);
    }

    // A newer version on the server, and an answer the check could not read; Yes opens the page.
    void versionQuestions()
    {
        QtPrompts prompts;
        TarimetrSettings settings;
        VersionCheckState state;
        Expect("new-version", msg::kTitleQuestion, msg::kNewVersion, QMessageBox::Question, QMessageBox::Yes);
        QVERIFY(HandleVersionResult(kVersionNewer, state, settings, 1, prompts));
        Expect("version-check-manual", msg::kTitleQuestion, msg::kManualVersionCheck, QMessageBox::Question,
               QMessageBox::No);
        QVERIFY(!HandleVersionResult(kVersionKeyMissing, state, settings, 1, prompts));
        AllShown();
    }

    // The tray icon's menu, and "Historie spojení" with its chart over three months of connections.
    void trayMenuAndHistory()
    {
        Window w(2026, 3, 20);
        w.settings.protokolovat = 1;
        w.settings.soubor = w.dir.File("protokol.txt");
        std::string log = kLogHeaderRecord;
        for (int day = 1; day <= 80; ++day) {
            // From 1 January 2026: evenings most days, a long one on Sundays, now and then a peak hour.
            const std::int64_t start =
                test::PragueTime(2026, 1, 1, 0, 0, 0) + (day - 1) * 86400LL + (day % 3 == 0 ? 10 : 19) * 3600LL;
            const std::int64_t length = 300 + (day * 797) % 3600 + (day % 7 == 4 ? 5400 : 0);
            log += BuildLogRecord({start, start + length, 2, 0, false, 0});
        }
        w.dir.Write("protokol.txt", log);
        MainDialog& window = w.Open();

        QMenu* menu = window.TrayMenu();
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QString menuPath = m_dir.filePath(QStringLiteral("tarimetr-tray-menu.png"));
        QVERIFY2(menu->grab().save(menuPath), qPrintable(menuPath));
        QAction* open = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Historie spojení..."))
                open = action;
        QVERIFY(open != nullptr && open->isEnabled());
        menu->hide();
        open->trigger();

        HistoryWindow* history = window.History();
        QVERIFY(history != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(history));
        QCOMPARE(w.history->view.rows.size(), std::size_t{21});
        // The chart's scene is drawn from the event loop.
        QApplication::processEvents();
        const QString daysPath = m_dir.filePath(QStringLiteral("tarimetr-history.png"));
        QVERIFY2(history->grab().save(daysPath), qPrintable(daysPath));
        history->findChild<QComboBox*>(QStringLiteral("chartKind"))->setCurrentIndex(1);
        QCOMPARE(w.history->view.bars.size(), std::size_t{3});
        QApplication::processEvents();
        const QString monthsPath = m_dir.filePath(QStringLiteral("tarimetr-history-months.png"));
        QVERIFY2(history->grab().save(monthsPath), qPrintable(monthsPath));
    }

    // Christmas Eve: the unfolded window with its holiday greeting.
    void holidayGreeting()
    {
        Window w(2026, 12, 24);
        MainDialog& window = w.Open();
        w.Click("c1005");
        QVERIFY(window.unfolded());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = m_dir.filePath(QStringLiteral("tarimetr-greeting-christmas.png"));
        QVERIFY2(window.grab().save(path), qPrintable(path));
    }
};

QTEST_MAIN(MessageShots)
#include "MessageShots.moc"
