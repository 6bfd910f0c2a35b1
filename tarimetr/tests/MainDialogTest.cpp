// The window on the offscreen platform: what it adds to the unit (the heights in pixels, the mirror of
// the view, the timer, the dialogs, the tray menu, the version check off its thread).
#include "TestSupport.h"
#include <testing/Child.h>

#include <tarimetr/BillingPeriodDialog.h>
#include <tarimetr/HistoryUnit.h>
#include <tarimetr/HistoryWindow.h>
#include <tarimetr/MainDialog.h>
#include <tarimetr/MainWindowUnit.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>
#include <testing/TempDir.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace tarimetr;

namespace {

/// Everything the window works on, with the clock on Monday 2 March 2026, 09:00:00 in Prague.
struct Harness
{
    // The log that LogPath names lives in this temporary folder, so each harness writes a file of
    // its own.
    testsupport::TempDir dir{"tarimetr-gui"};
    TarimetrSettings settings;
    // Nothing moves this clock by itself: TickAt and the cases set now by hand, and the stopwatch
    // and the unit read the time from it.
    test::FakeClock clock{test::PragueTime(2026, 3, 2, 9, 0, 0)};
    test::RecordingPrompts prompts;
    PosixLogFile log;
    // Shared because the window keeps a client for its version check; Open hands this one over
    // unless a case passes another.
    std::shared_ptr<test::FakeHttpClient> http = std::make_shared<test::FakeHttpClient>();
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    test::RecordingTrayHost trayHost;
    // The tooltip is written through the recording host, where the cases read it back.
    TrayToolTip tray{trayHost};
    // Declared in the order they depend on each other: members are destroyed in reverse order, so
    // the window goes before the unit it works on, and the unit before the stopwatch and panel it
    // refers to.
    std::unique_ptr<Stopwatch> stopwatch;
    std::unique_ptr<AnalysisPanel> analysis;
    std::unique_ptr<MainWindowUnit> unit;
    std::unique_ptr<MainDialog> window;

    // With the last version check at the present time no check is due; a case that wants one sets
    // this back by more than kVersionCheckInterval.
    Harness() { settings.casPosledniKontrolyNoveVerze = clock.now; }

    std::string LogPath() const { return dir.File("protokol.txt"); }

    // Builds the stopwatch, the panel, the unit and the window in that order, each from those
    // before it; a second call replaces all four. The window is shown so that its geometry and
    // visibility can be checked.
    MainDialog& Open(std::shared_ptr<HttpClient> client = nullptr)
    {
        stopwatch = std::make_unique<Stopwatch>(settings, clock, clock.now);
        analysis = std::make_unique<AnalysisPanel>(settings, prompts);
        unit = std::make_unique<MainWindowUnit>(
            MainWindowParts{settings, *stopwatch, *analysis, tray, clock, prompts, log, sound, urls});
        // Without a client of its own the window gets the harness's FakeHttpClient, whose answer
        // the cases set and whose requests they count.
        window = std::make_unique<MainDialog>(*unit, client ? client : http);
        window->show();
        return *window;
    }

    // Looks up a child of the open window by its object name.
    template <typename T>
    T* Child(const char* name) const
    {
        return testsupport::Child<T>(window.get(), name);
    }

    // Clicks through QTest, so the button reacts as to a real press and its signals reach the
    // unit.
    void Click(const char* name) const { QTest::mouseClick(Child<QAbstractButton>(name), Qt::LeftButton); }

    // Time is given from the connection's start, so this is only meaningful after Start:
    // TickAt(120) sets now to connectionStart + 120 and runs one tick, after which the elapsed
    // label reads 0:02:00.
    void TickAt(std::int64_t secondsIntoConnection)
    {
        clock.now = stopwatch->state.connectionStart + secondsIntoConnection;
        window->Tick();
    }

    // y plus height is the first row below the widget: one at y 40 and 20 high gives 60, the
    // figure the window heights are compared with.
    int Bottom(const char* name) const
    {
        const QRect r = Child<QWidget>(name)->geometry();
        return r.y() + r.height();
    }
};

/// An exchange that hangs, as a name lookup can, until it is released.
class HangingHttpClient : public HttpClient
{
public:
    // Marks itself entered and wakes WaitEntered, then blocks until Release; the answer it finally
    // returns is a Resolve failure, whatever the target and the request.
    HttpAnswer Exchange(const HttpTarget&, std::string_view, std::size_t) override
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        // Notified while the lock is held, so a WaitEntered already waiting finds m_entered set
        // when it wakes.
        m_changed.notify_all();
        // The predicate also covers a Release that came first and any spurious wake-up.
        m_changed.wait(lock, [this] { return m_released; });
        HttpAnswer answer;
        answer.failure = HttpFailure::Resolve;
        return answer;
    }
    // Blocks the case until the exchange is under way, so the check is known to be pending when
    // the case acts.
    void WaitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    // The flag is set under the lock, so Exchange cannot miss it between testing its predicate and
    // starting to wait.
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // One mutex guards both flags, and one condition variable carries both signals, entered and
    // released.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

/// Runs `act` on the modal dialog that the next call opens.
void OnModalDialog(std::function<void(QDialog&)> act)
{
    // A zero-time single shot runs from the event loop, so it runs inside the modal loop of the
    // dialog the next call opens; run at once, it would find no dialog, and the call would then
    // block the case. act is captured by value because the lambda outlives this function.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // qFatal ends the whole run when no modal dialog is active at that moment.
        if (dialog == nullptr)
            qFatal("no modal dialog");
        act(*dialog);
    });
}

} // namespace

// Each private slot is one case, run in turn by QTEST_MAIN.
class MainDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void stripSitsTopRightAndInfoFoldsToTheLoggingHeight()
    {
        Harness h;
        MainDialog& w = h.Open();
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // The strip sits at the top edge, 80 pixels in from the right: on a screen 1024 wide with
        // a window 300 wide, x is 1024 - 300 - 80 = 644.
        QCOMPARE(w.pos(), QPoint(screenWidth - w.width() - 80, 0));
        QCOMPARE(w.width(), w.Units().X(195));
        // Folded, the window ends at the bottom of c1007.
        QCOMPARE(w.height(), h.Bottom("c1007"));

        h.Click("c1005");
        // After c1005 the height is three pixels below c1000, the same figure noLogHeight gives.
        QCOMPARE(w.height(), h.Bottom("c1000") + 3);
        QCOMPARE(w.height(), w.noLogHeight());

        // Queued as the answer to the file dialog that checking c1000 opens; the file does not
        // exist yet.
        h.prompts.files = {h.LogPath()};
        h.Click("c1000");
        QVERIFY(h.Child<QCheckBox>("c1000")->isChecked());
        QCOMPARE(w.height(), w.fullHeight());
        // Unfolded with logging, the height is 233 vertical units.
        QCOMPARE(w.fullHeight(), w.Units().Y(233));
        // The loaded log fills the year list and selects this month.
        QCOMPARE(h.Child<QComboBox>("c1002")->itemText(0), QStringLiteral("Všechny"));
        QCOMPARE(h.Child<QComboBox>("c1003")->currentText(), QStringLiteral("Březen"));

        // Unchecking c1000 goes back to noLogHeight, and c1005 then folds the window to
        // compactHeight.
        h.Click("c1000");
        QCOMPARE(w.height(), w.noLogHeight());
        h.Click("c1005");
        QCOMPARE(w.height(), w.compactHeight());
    }

    void controlsReachTheUnitAndTheViewIsMirrored()
    {
        Harness h;
        h.settings.kratka = 1;
        MainDialog& w = h.Open();
        // The edits are typed before Start; once c1001 has started the connection, both are
        // disabled and the button reads Stop.
        h.Child<QLineEdit>("c1021")->setText(QStringLiteral("20"));
        h.Child<QLineEdit>("c1025")->setText(QStringLiteral("3"));
        h.Click("c1001");
        QCOMPARE(h.Child<QPushButton>("c1001")->text(), QStringLiteral("Stop"));
        QVERIFY(!h.Child<QLineEdit>("c1025")->isEnabled());
        QVERIFY(!h.Child<QLineEdit>("c1021")->isEnabled());
        // The two labels follow the 3 typed in c1025, matching the unit's table of alert periods
        // for three minutes.
        QCOMPARE(h.Child<QLabel>("c1038")->text(), QStringLiteral("každé"));
        QCOMPARE(h.Child<QLabel>("c1037")->text(), QStringLiteral("minuty"));

        // At 120 seconds the labels mirror the unit's view strings, padding included.
        h.TickAt(120);
        QCOMPARE(h.Child<QLabel>("c1009")->text(), QStringLiteral("0:02:00"));
        QCOMPARE(h.Child<QLabel>("c1016")->text(), QStringLiteral(" 1:00"));
        QCOMPARE(h.Child<QLabel>("c1010")->text(), QStringLiteral("  4,20"));

        // After the click the check box shows the stopwatch's holiday flag, whatever it was
        // before.
        h.Click("c1012");
        QCOMPARE(h.Child<QCheckBox>("c1012")->isChecked(), h.stopwatch->state.holidayFlag);
        // The index of c1006 goes straight into filtrDenVTydnu.
        h.Child<QComboBox>("c1006")->setCurrentIndex(8);
        QCOMPARE(h.settings.filtrDenVTydnu, 8u);

        // c1007 hides the window and stops the running connection; the 20 typed into c1021 is then
        // kept in delka.
        h.Click("c1007");
        QVERIFY(!w.isVisible());
        QVERIFY(!h.stopwatch->state.running);
        QCOMPARE(h.settings.delka, 20u);
    }

    // The elapsed label must fit its width as the hours gain a digit, up to the largest value it
    // shows.
    void elapsedReadOutFitsFromTenHoursOn()
    {
        Harness h;
        h.Open();
        h.Click("c1001");
        auto* elapsed = h.Child<QLabel>("c1009");
        // Each element is spelled as std::int64_t so that the braced list has a single type.
        for (const std::int64_t seconds :
             {std::int64_t{9 * 3600}, std::int64_t{10 * 3600}, std::int64_t{99 * 3600 + 3599}}) {
            h.TickAt(seconds);
            // At least seven characters, as in 9:00:00; from ten hours on there are eight, as in
            // 10:00:00.
            QVERIFY(elapsed->text().size() >= 7);
            QVERIFY2(elapsed->fontMetrics().horizontalAdvance(elapsed->text()) <= elapsed->contentsRect().width(),
                     qPrintable(elapsed->text()));
        }
        QCOMPARE(elapsed->text(), QStringLiteral("99:59:59"));
    }

    // aboutToShow is invoked by hand so that the menu's entries are refreshed, as on opening it,
    // before the action is looked up by its text.
    void noticesDialogFromTheTrayMenuSetsTheReminder()
    {
        Harness h;
        MainDialog& w = h.Open();
        OnModalDialog([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Upozornění"));
            // The dialog's remind box and hours spin box are set, and accept keeps them.
            d.findChild<QCheckBox*>(QStringLiteral("remind"))->setChecked(true);
            d.findChild<QSpinBox*>(QStringLiteral("hours"))->setValue(4);
            d.accept();
        });
        QMetaObject::invokeMethod(w.TrayMenu(), "aboutToShow");
        for (QAction* action : w.TrayMenu()->actions())
            if (action->text() == QStringLiteral("Upozornění..."))
                action->trigger();
        // The hours reach the settings; the budget, left untouched in the dialog, stays 0.
        QCOMPARE(h.settings.pripominkaPoHodinach, 4u);
        QCOMPARE(h.settings.mesicniRozpocet, 0u);
    }

    void historyWindowOpensFromTheTrayMenuWithItsChartAndFollowsItsFilters()
    {
        Harness h;
        test::MemoryExportFile files;
        // The panel is replaced before the history unit takes it, and the unit built below is
        // given the same panel, so both work on one loaded log.
        HistoryUnit history(*(h.analysis = std::make_unique<AnalysisPanel>(h.settings, h.prompts)), h.settings,
                            h.prompts, files);
        // A log of its header only, then two records: one ten minutes long ending 50 minutes
        // before now, and a one-minute one on the Saturday.
        h.dir.Write("protokol.txt", kLogHeaderRecord);
        h.settings.protokolovat = 1;
        h.settings.soubor = h.LogPath();
        const std::int64_t saturday = test::PragueTime(2026, 3, 7, 20, 0, 0);
        QVERIFY(
            AppendLogRecord(h.log, h.LogPath(), {h.clock.now - 3600, h.clock.now - 3000, 2, 0, false, 0}, h.prompts));
        QVERIFY(AppendLogRecord(h.log, h.LogPath(), {saturday, saturday + 60, 2, 0, false, 0}, h.prompts));
        // Built by hand instead of with Open, which has no way to pass the history unit to the
        // window.
        h.stopwatch = std::make_unique<Stopwatch>(h.settings, h.clock, h.clock.now);
        h.unit = std::make_unique<MainWindowUnit>(
            MainWindowParts{h.settings, *h.stopwatch, *h.analysis, h.tray, h.clock, h.prompts, h.log, h.sound, h.urls});
        h.window = std::make_unique<MainDialog>(*h.unit, h.http, &history);
        MainDialog& w = *h.window;
        // The log is read off the window's thread.
        QVERIFY(w.LogReadPending());
        QTRY_VERIFY(!w.LogReadPending());
        QMetaObject::invokeMethod(w.TrayMenu(), "aboutToShow");
        for (QAction* action : w.TrayMenu()->actions())
            if (action->text() == QStringLiteral("Historie spojení..."))
                action->trigger();
        HistoryWindow* window = w.History();
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Historie spojení"));
        auto* table = window->findChild<QTableView*>(QStringLiteral("table"));
        // One row for each record; column 8 holds the price.
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 8).data().toString(), QStringLiteral("14,80"));
        auto* chart = window->findChild<QChartView*>(QStringLiteral("chart"));
        QCOMPARE(chart->chart()->series().size(), 2);
        auto* bars = qobject_cast<QBarSeries*>(chart->chart()->series().at(0));
        QVERIFY(bars != nullptr);
        QCOMPARE(bars->barSets().at(0)->count(), 31);
        // The cost axis in whole steps of the unit's scale: 0 to 15 Kč by 5.
        auto* crowns = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).at(0));
        QVERIFY(crowns != nullptr);
        QCOMPARE(crowns->max(), 15.0);
        QCOMPARE(crowns->tickCount(), 4);
        QCOMPARE(crowns->labelFormat(), QStringLiteral("%.0f"));

        // A click on a column's title sorts by it, a second one the other way round.
        QHeaderView* header = table->horizontalHeader();
        // A point five pixels into column 8's header section, halfway down the header.
        const QPoint price(header->sectionViewportPosition(8) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        // The first click sorts ascending, so the cheaper record comes first; the second click
        // turns the order round.
        QCOMPARE(table->model()->index(0, 8).data().toString(), QStringLiteral("1,10"));
        QCOMPARE(header->sortIndicatorSection(), 8);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        QCOMPARE(table->model()->index(0, 8).data().toString(), QStringLiteral("14,80"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Weekday index 9 leaves only the one-minute record, and the totals line counts just that
        // one.
        window->findChild<QComboBox*>(QStringLiteral("weekdays"))->setCurrentIndex(9);
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("totals"))->text(),
                 QStringLiteral("Spojení: 1   čas: 0:01:00   účtováno: 0:02:00   cena: 1,10 Kč"));
        // The panel keeps its own lists.
        QCOMPARE(h.settings.filtrDenVTydnu, 0u);
    }

    // The menu's texts come from the unit; after Start the same entry reads Stop once aboutToShow
    // has refreshed the menu.
    void trayMenuHoldsTheUnitsCommands()
    {
        Harness h;
        MainDialog& w = h.Open();
        QMenu* menu = w.TrayMenu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QVERIFY(texts.contains(QStringLiteral("Start")));
        QVERIFY(texts.contains(QStringLiteral("Konec")));
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Start"))
                action->trigger();
        QVERIFY(h.stopwatch->state.running);
        QMetaObject::invokeMethod(menu, "aboutToShow");
        bool stopShown = false;
        for (QAction* action : menu->actions())
            stopShown = stopShown || action->text() == QStringLiteral("Stop");
        QVERIFY(stopShown);
    }

    void versionCheckRunsOffTheWindowThreadAndIsHandledByATick()
    {
        Harness h;
        // The last check lies one second beyond kVersionCheckInterval back, so a check becomes due
        // once the connection has run long enough.
        h.settings.casPosledniKontrolyNoveVerze = h.clock.now - kVersionCheckInterval - 1;
        // The fake client answers with this raw HTTP response, and the single yes queued in
        // answers accepts the question that follows.
        h.http->answer.bytes = "HTTP/1.0 200 OK\r\n\r\nverzeTarimetr=3.6.2.1";
        h.prompts.answers = {true};
        MainDialog& w = h.Open();
        h.Click("c1001");
        // At 125 seconds nothing has started; at 126 the check begins on its own thread.
        h.TickAt(125);
        QVERIFY(!w.VersionCheckPending());
        h.TickAt(126);
        // Waits up to five seconds for the worker to finish and for a tick to handle its result:
        // one request, the new-version question and the opened page.
        QTRY_VERIFY_WITH_TIMEOUT(!h.prompts.shown.empty(), 5000);
        QCOMPARE(h.prompts.shown[0].text, std::string(msg::kNewVersion));
        QCOMPARE(h.http->requests.size(), std::size_t{1});
        QCOMPARE(h.urls.opened, (std::vector<std::string>{"http://www.halvendor.example/qvd/tarimetrdn.html"}));
        QVERIFY(!w.VersionCheckPending());
    }

    void closingDuringAVersionCheckDoesNotWaitForIt()
    {
        // Made before the harness, so it is destroyed after it and outlives the window that shares
        // it.
        auto hanging = std::make_shared<HangingHttpClient>();
        Harness h;
        h.settings.casPosledniKontrolyNoveVerze = h.clock.now - kVersionCheckInterval - 1;
        MainDialog& w = h.Open(hanging);
        h.Click("c1001");
        // At 126 seconds the check starts, and the worker blocks inside Exchange.
        h.TickAt(126);
        hanging->WaitEntered();
        QVERIFY(w.VersionCheckPending());
        // Closing and destroying the window must take under a second while the exchange is still
        // blocked.
        const auto before = std::chrono::steady_clock::now();
        h.Click("c1007");
        h.window.reset();
        QVERIFY(std::chrono::steady_clock::now() - before < std::chrono::seconds(1));
        // The check ends by itself later; what it holds is its own.
        hanging->Release();
        // Once released, the worker drops its share of the client, leaving the case's pointer as
        // the only owner.
        QTRY_COMPARE(hanging.use_count(), 1L);
    }

    void tariffDialogChangesTheCaptionOnlyWithOk()
    {
        Harness h;
        h.Open();
        // Fresh settings show the Standard tariff on the button.
        QCOMPARE(h.Child<QPushButton>("c1024")->text(), QStringLiteral("Tarif: Standard"));
        // Indexes 0 and 1 are chosen and c1 is clicked, after which the caption changes.
        OnModalDialog([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Volba cenového programu"));
            d.findChild<QComboBox*>(QStringLiteral("c1025"))->setCurrentIndex(0);
            d.findChild<QComboBox*>(QStringLiteral("c1026"))->setCurrentIndex(1);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
        });
        h.Click("c1024");
        QCOMPARE(h.Child<QPushButton>("c1024")->text(), QStringLiteral("Mini / NONSTOP"));

        // This time c2 closes the dialog without keeping index 4: both programs read 1 afterwards.
        OnModalDialog([](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("c1025"))->setCurrentIndex(4);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("c2")), Qt::LeftButton);
        });
        h.Click("c1024");
        QCOMPARE(h.settings.cenovyProgram, 1u);
        QCOMPARE(h.settings.internetovyCenovyProgram, 1u);
    }

    void billingPeriodFollowsTheWholeMonthBox()
    {
        // Settings of its own, with no harness and no main window.
        TarimetrSettings s;
        s.uctStart = 15;
        s.uctStartNext = 3;
        s.dodrzovatMesic = 1;
        {
            // Built with dodrzovatMesic set, the dialog copies uctStart into uctStartNext at once
            // and disables c1032, which then follows c1031.
            BillingPeriodDialog d(s);
            QCOMPARE(d.windowTitle(), QStringLiteral("Zvolte si vlastní účetní období"));
            auto* next = d.findChild<QComboBox*>(QStringLiteral("c1032"));
            QCOMPARE(s.uctStartNext, 15u);
            QVERIFY(!next->isEnabled());
            d.findChild<QComboBox*>(QStringLiteral("c1031"))->setCurrentIndex(9);
            QCOMPARE(next->currentIndex(), 9);
            // Clicking c1034 clears the box and frees c1032 for a choice of its own.
            d.findChild<QCheckBox*>(QStringLiteral("c1034"))->click();
            QVERIFY(next->isEnabled());
            next->setCurrentIndex(0);
            d.reject();
        }
        // The box holds also after Storno.
        QCOMPARE(s.dodrzovatMesic, 0u);
        // uctStart keeps 15 although c1031 was moved to index 9 before Storno.
        QCOMPARE(s.uctStart, 15u);
        {
            BillingPeriodDialog d(s);
            // Accepted, index 0 of c1032 stores 1 in uctStartNext and leaves uctStart as it was.
            d.findChild<QComboBox*>(QStringLiteral("c1032"))->setCurrentIndex(0);
            d.accept();
        }
        QCOMPARE(s.uctStart, 15u);
        QCOMPARE(s.uctStartNext, 1u);
    }

    void linkButtonSitsInTheInfoPanelAndItsDialogDrivesTheLink()
    {
        Harness h;
        MainDialog& w = h.Open();
        // c1005 unfolds the window, which makes the link button visible.
        h.Click("c1005");
        auto* link = h.Child<QPushButton>("link");
        QVERIFY(link->isVisible());
        // The button ends within noLogHeight and does not overlap c1004.
        QVERIFY(h.Bottom("link") <= w.noLogHeight());
        QVERIFY(!link->geometry().intersects(h.Child<QWidget>("c1004")->geometry()));

        // Cancel changes nothing; OK with the box checked and a list switches it on.
        OnModalDialog([](QDialog& d) { d.reject(); });
        // Cancelled: automatickyStart stays 0.
        h.Click("link");
        QCOMPARE(h.settings.automatickyStart, 0u);
        // The interface list shows its default and stays disabled until the box is checked.
        OnModalDialog([](QDialog& d) {
            auto* on = testsupport::Child<QCheckBox>(&d, "linkOn");
            auto* list = testsupport::Child<QLineEdit>(&d, "interfaces");
            QCOMPARE(list->text(), QStringLiteral("ppp*,wwan*"));
            QVERIFY(!list->isEnabled());
            on->setChecked(true);
            QVERIFY(list->isEnabled());
            list->setText(QStringLiteral("t0"));
            d.accept();
        });
        h.Click("link");
        QCOMPARE(h.settings.automatickyStart, 1u);
        QCOMPARE(h.settings.rozhrani, std::string("t0"));

        // The first up notice of the listed interface starts the connection, and c1001 reads Stop.
        w.LinkNoticed({"t0", true, false});
        QCOMPARE(h.Child<QPushButton>("c1001")->text(), QStringLiteral("Stop"));
    }

    void budgetBarShowsTheSpendingOnlyWithABudgetAndLog()
    {
        {
            // Without a budget and a log the bar stays hidden and the price has no tooltip.
            Harness h;
            h.Open();
            QVERIFY(!h.Child<QWidget>("budgetBar")->isVisible());
            QVERIFY(h.Child<QLabel>("c1010")->toolTip().isEmpty());
        }
        Harness h;
        h.dir.Write("protokol.txt", kLogHeaderRecord);
        h.settings.protokolovat = 1;
        h.settings.soubor = h.LogPath();
        // A budget of 3 Kč, with a log of its header only.
        h.settings.mesicniRozpocet = 3;
        MainDialog& w = h.Open();
        // The spending is known only once the log reading has been handled.
        QTRY_VERIFY(!w.LogReadPending());
        auto* bar = h.Child<QWidget>("budgetBar");
        QVERIFY(bar->isVisible());
        // A thin bar inside the strip, under the price.
        QVERIFY(bar->height() <= 3);
        QVERIFY(bar->geometry().bottom() < w.compactHeight());
        QVERIFY(bar->geometry().intersects(h.Child<QWidget>("c1010")->geometry()));
        QCOMPARE(h.Child<QLabel>("c1010")->toolTip(), QStringLiteral("0,00 / 3,00 Kč"));
        // Nothing spent yet: the bar is grey at its left end.
        const QImage empty = bar->grab().toImage();
        QCOMPARE(empty.pixelColor(1, 1), QColor(200, 200, 200));

        // Start charges 2,80 Kč: the bar is blue at its left and still grey at its right end.
        h.Click("c1001");
        QCOMPARE(h.Child<QLabel>("c1010")->toolTip(), QStringLiteral("2,80 / 3,00 Kč"));
        const QImage filled = bar->grab().toImage();
        QCOMPARE(filled.pixelColor(1, 1), QColor(0, 0, 255));
        QCOMPARE(filled.pixelColor(bar->width() - 1, 1), QColor(200, 200, 200));
        // At 120 seconds 4,20 Kč passes the 3 Kč budget, and the bar is red to its right end.
        h.TickAt(120);
        QCOMPARE(h.Child<QLabel>("c1010")->toolTip(), QStringLiteral("4,20 / 3,00 Kč"));
        QCOMPARE(bar->grab().toImage().pixelColor(bar->width() - 1, 1), QColor(220, 0, 0));
        // Stops the connection the case started.
        h.Click("c1001");
    }
};

// QTEST_MAIN supplies main, makes the application and runs the slots of MainDialogTest.
QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
