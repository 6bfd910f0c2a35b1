// The window on the offscreen platform: what it adds to the core (heights, the edits and the button
// while timing, the tray tooltip, the alert and log choices, the version check off its thread).
#include "GuiFakes.h"
#include "TestSupport.h"
#include <testing/Child.h>

#include <tarimetr/BillingPeriodDialog.h>
#include <tarimetr/MainDialog.h>
#include <tarimetr/Messages.h>
#include <tarimetr/PosixLogFile.h>

#include <platform/OpenUrl.h>
#include <platform/Sound.h>
#include <testing/TempDir.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

using namespace tarimetr;

namespace {

/// Everything the window works on, with the clock on Monday 2 March 2026, 09:00:00 in Prague.
struct Harness
{
    testsupport::TempDir dir{"tarimetr-gui"};
    TarimetrSettings settings;
    test::FakeClock clock{test::PragueTime(2026, 3, 2, 9, 0, 0)};
    test::RecordingPrompts prompts;
    ScriptedFiles files;
    PosixLogFile log;
    test::FakeHttpClient http;
    platform::RecordingSound sound;
    platform::RecordingOpenUrl urls;
    NullTrayHost trayHost;
    TrayIcon tray{trayHost};
    std::unique_ptr<Stopwatch> stopwatch;
    std::unique_ptr<AnalysisPanel> analysis;
    std::unique_ptr<MainDialog> window;

    Harness() { settings.casPosledniKontrolyNoveVerze = clock.now; }

    std::string LogPath() const { return dir.File("protokol.txt"); }

    /// Logging on, to a log that holds its header only, as switching it on leaves it.
    void LogTo()
    {
        dir.Write("protokol.txt", kLogHeaderRecord);
        settings.protokolovat = 1;
        settings.soubor = LogPath();
        tray.SetLogging(true);
    }

    MainDialog& Open()
    {
        stopwatch = std::make_unique<Stopwatch>(settings, clock, clock.now);
        analysis = std::make_unique<AnalysisPanel>(settings, prompts);
        window = std::make_unique<MainDialog>(
            MainDialogParts{settings, *stopwatch, *analysis, tray, clock, prompts, files, log, http, sound, urls});
        window->show();
        return *window;
    }

    template <typename T>
    T* Child(const char* name) const
    {
        return testsupport::Child<T>(window.get(), name);
    }

    void Click(const char* name) const { QTest::mouseClick(Child<QAbstractButton>(name), Qt::LeftButton); }

    void TickAt(std::int64_t secondsIntoConnection)
    {
        clock.now = stopwatch->state.connectionStart + secondsIntoConnection;
        window->Tick();
    }

    int Bottom(const char* name) const
    {
        const QRect r = Child<QWidget>(name)->geometry();
        return r.y() + r.height();
    }
};

/// Runs `act` on the modal dialog that the next call opens.
void OnModalDialog(std::function<void(QDialog&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            qFatal("no modal dialog");
        act(*dialog);
    });
}

} // namespace

class MainDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void stripSitsTopRightAndInfoFoldsToTheLoggingHeight()
    {
        Harness h;
        MainDialog& w = h.Open();
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        QCOMPARE(w.pos(), QPoint(screenWidth - w.width() - 80, 0));
        QCOMPARE(w.width(), w.Units().X(195));
        QCOMPARE(w.height(), h.Bottom("c1007"));

        h.Click("c1005");
        QCOMPARE(w.height(), h.Bottom("c1000") + 3);
        QCOMPARE(w.height(), w.noLogHeight());

        // Logging on: a file that does not exist yet is accepted and made with its header.
        h.files.answers = {QString::fromStdString(h.LogPath())};
        h.Click("c1000");
        QCOMPARE(h.files.asked.at(0).title, QStringLiteral("Výběr protokolovacího souboru"));
        QVERIFY(!h.files.asked.at(0).mustExist);
        QCOMPARE(w.height(), w.fullHeight());
        QCOMPARE(w.fullHeight(), w.Units().Y(233));
        QCOMPARE(testsupport::ReadFile(h.LogPath()), std::string(kLogHeaderRecord));
        QVERIFY(h.tray.logging());

        h.Click("c1000");
        QCOMPARE(h.settings.protokolovat, 0u);
        QCOMPARE(w.height(), w.noLogHeight());
        h.Click("c1005");
        QCOMPARE(w.height(), w.compactHeight());
    }

    void cancellingTheLogChoiceLeavesLoggingOff()
    {
        Harness h;
        MainDialog& w = h.Open();
        h.Click("c1005");
        h.Click("c1000");
        QCOMPARE(h.settings.protokolovat, 0u);
        QVERIFY(!h.Child<QCheckBox>("c1000")->isChecked());
        QCOMPARE(w.height(), w.noLogHeight());
    }

    void aLogThatCannotBeLoadedAtStartUnfoldsTheWindowWithLoggingOff()
    {
        Harness h;
        h.settings.protokolovat = 1;
        h.settings.soubor = h.LogPath(); // not there
        h.tray.SetLogging(true);
        MainDialog& w = h.Open();
        QCOMPARE(h.prompts.shown.size(), std::size_t{1});
        QCOMPARE(h.prompts.shown[0].text, std::string(msg::kLogLoadFailed));
        QVERIFY(w.unfolded());
        QCOMPARE(w.height(), w.noLogHeight());
        QVERIFY(!h.Child<QCheckBox>("c1000")->isChecked());
        QVERIFY(!h.tray.logging());
    }

    void startAndStopDriveTheButtonTheEditsTheTooltipAndTheLog()
    {
        Harness h;
        h.LogTo();
        h.settings.kratka = 0;
        h.Open();
        QCOMPARE(h.tray.toolTip(), std::string("Tarimetr"));

        h.Click("c1001");
        QCOMPARE(h.Child<QPushButton>("c1001")->text(), QStringLiteral("Stop"));
        QVERIFY(!h.Child<QLineEdit>("c1025")->isEnabled());
        QVERIFY(!h.Child<QLineEdit>("c1021")->isEnabled());
        QCOMPARE(h.tray.toolTip(), std::string(" 2:00\n0:00:00\n  2,80Kč"));

        h.TickAt(1);
        QCOMPARE(h.Child<QLabel>("c1009")->text(), QStringLiteral("0:00:01"));
        QCOMPARE(h.tray.toolTip(), std::string(" 1:59\n0:00:01\n  2,80Kč"));
        h.TickAt(120);
        QCOMPARE(h.Child<QLabel>("c1016")->text(), QStringLiteral(" 1:00"));
        QCOMPARE(h.Child<QLabel>("c1010")->text(), QStringLiteral("  4,20"));
        QCOMPARE(h.tray.toolTip(), std::string(" 1:00\n0:02:00\n  4,20Kč"));

        h.Click("c1001");
        QCOMPARE(h.Child<QPushButton>("c1001")->text(), QStringLiteral("Start"));
        QVERIFY(h.Child<QLineEdit>("c1025")->isEnabled());
        QVERIFY(h.Child<QLineEdit>("c1021")->isEnabled());
        const std::string log = testsupport::ReadFile(h.LogPath());
        QCOMPARE(log.size(), 2 * kLogRecordSize);
        QCOMPARE(log.substr(kLogRecordSize, 57),
                 std::string("2026.03.02 2-0 Po   09:00:00 -> 09:02:00 = 0:02:00   4,20"));
        // The record is analysed at once and the tooltip shows the totals.
        QTRY_COMPARE(h.tray.toolTip(), std::string("   0:02:00\n   0:02:00\n   4,20 Kč"));
        QCOMPARE(h.Child<QLabel>("c1011")->text(), QStringLiteral("   4,20 Kč"));
    }

    void closingDuringAConnectionStopsAndLogsItAndKeepsTheEdits()
    {
        Harness h;
        h.LogTo();
        h.settings.kratka = 1;
        MainDialog& w = h.Open();
        h.Child<QLineEdit>("c1021")->setText(QStringLiteral("20"));
        h.Click("c1001");
        h.TickAt(30);
        h.Click("c1007");
        QVERIFY(!w.isVisible());
        QVERIFY(!h.stopwatch->state.running);
        QCOMPARE(h.settings.delka, 20u);
        QCOMPARE(testsupport::ReadFile(h.LogPath()).size(), 2 * kLogRecordSize);
    }

    void alertPeriodIsReadAtStart_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("alertOn");
        QTest::newRow("1") << "1"
                           << "každou"
                           << "minutu" << true;
        QTest::newRow("3") << "3"
                           << "každé"
                           << "minuty" << true;
        QTest::newRow("0 switches the alert off") << "0"
                                                  << "každých"
                                                  << "minut" << false;
        QTest::newRow("empty is 0") << ""
                                    << "každých"
                                    << "minut" << false;
    }

    void alertPeriodIsReadAtStart()
    {
        QFETCH(QString, minutes);
        Harness h;
        h.settings.zvukUpozorneni = 1;
        h.Open();
        QVERIFY(h.Child<QCheckBox>("c1023")->isChecked());
        QCOMPARE(h.Child<QLabel>("c1038")->text(), QStringLiteral("každých"));
        QCOMPARE(h.Child<QLineEdit>("c1025")->text(), QStringLiteral("15"));
        h.Child<QLineEdit>("c1025")->setText(minutes);
        // Typing changes nothing until Start.
        QCOMPARE(h.Child<QLabel>("c1038")->text(), QStringLiteral("každých"));
        h.Click("c1001");
        QTEST(h.Child<QLabel>("c1038")->text(), "before");
        QTEST(h.Child<QLabel>("c1037")->text(), "after");
        QTEST(h.Child<QCheckBox>("c1023")->isChecked(), "alertOn");
        QCOMPARE(h.settings.zvukPerioda, minutes.toUInt() * 60);
    }

    void alertSwitchedOnMidConnectionSkipsThePeriodsPast()
    {
        Harness h;
        h.Open();
        h.Child<QLineEdit>("c1025")->setText(QStringLiteral("5"));
        h.Click("c1001");
        h.TickAt(600);

        // The first sound is played and refused, the second taken.
        h.files.answers = {QStringLiteral("/sounds/a.wav"), QStringLiteral("/sounds/b.wav")};
        h.prompts.answers = {false, true};
        h.Click("c1023");
        QCOMPARE(h.files.asked.size(), std::size_t{2});
        QCOMPARE(h.files.asked[0].title, QStringLiteral("Výběr zvukového upozornění"));
        QCOMPARE(h.files.asked[0].filters, QStringList{QStringLiteral("Zvukové soubory (*.wav)")});
        QCOMPARE(h.prompts.shown.at(1).text, std::string("Vyhovuje tento zvuk?\n\n(/sounds/b.wav)"));
        QCOMPARE(h.prompts.shown.at(1).title, std::string("Potvrzení vybraného zvuku"));
        QCOMPARE(h.sound.played, (std::vector<std::string>{"/sounds/a.wav", "/sounds/b.wav"}));
        QVERIFY(h.Child<QCheckBox>("c1023")->isChecked());

        h.TickAt(601);
        h.TickAt(899);
        QCOMPARE(h.sound.played.size(), std::size_t{2});
        h.TickAt(900);
        QCOMPARE(h.sound.played.size(), std::size_t{3});
        QCOMPARE(h.sound.played.back(), std::string("/sounds/b.wav"));

        // Cancelling the choice leaves the alert off.
        h.Click("c1023");
        QVERIFY(!h.Child<QCheckBox>("c1023")->isChecked());
        h.Click("c1023");
        QVERIFY(!h.Child<QCheckBox>("c1023")->isChecked());
        QCOMPARE(h.settings.zvukUpozorneni, 0u);
    }

    void versionCheckRunsOffTheWindowThreadAndIsHandledByATick()
    {
        Harness h;
        h.settings.casPosledniKontrolyNoveVerze = h.clock.now - kVersionCheckInterval - 1;
        h.http.answer.bytes = "HTTP/1.0 200 OK\r\n\r\nverzeTarimetr=3.6.2.1";
        h.prompts.answers = {true};
        MainDialog& w = h.Open();
        h.Click("c1001");
        h.TickAt(125);
        QVERIFY(!w.VersionCheckPending());
        h.TickAt(126);
        QTRY_VERIFY_WITH_TIMEOUT(!h.prompts.shown.empty(), 5000);
        QCOMPARE(h.prompts.shown[0].text, std::string(msg::kNewVersion));
        QCOMPARE(h.http.requests.size(), std::size_t{1});
        QCOMPARE(h.urls.opened, (std::vector<std::string>{"http://www.halvendor.example/qvd/tarimetrdn.html"}));
        QCOMPARE(h.settings.casPosledniKontrolyNoveVerze, h.stopwatch->state.programStart);
        QVERIFY(!h.stopwatch->versionCheck.checkDue);
    }

    void webAndMailFailuresAreReported()
    {
        Harness h;
        h.settings.webovyServer = "example.org";
        h.settings.webovyPort = 8080;
        h.urls.result = false;
        h.Open();
        h.Click("c1017");
        QTRY_COMPARE(h.urls.opened.size(), std::size_t{1});
        QCOMPARE(h.urls.opened[0], std::string("http://example.org:8080/qvd/tarimetr.html"));
        h.Click("c1030");
        QCOMPARE(h.urls.opened[1], std::string("mailto:tarimetr@halvendor.example?Subject=Tarimetr"));
        QCOMPARE(h.prompts.shown.size(), std::size_t{2});
        QCOMPARE(h.prompts.shown[0].text, std::string("Nepodařilo se spustit prohlížeč Internetu!"));
        QCOMPARE(h.prompts.shown[1].text, std::string("Nepodařilo se spustit emailový program!"));
    }

    void tariffDialogChangesTheCaptionOnlyWithOk()
    {
        Harness h;
        h.Open();
        QCOMPARE(h.Child<QPushButton>("c1024")->text(), QStringLiteral("Tarif: Standard"));
        OnModalDialog([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Volba cenového programu"));
            d.findChild<QComboBox*>(QStringLiteral("c1025"))->setCurrentIndex(0);
            d.findChild<QComboBox*>(QStringLiteral("c1026"))->setCurrentIndex(1);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
        });
        h.Click("c1024");
        QCOMPARE(h.Child<QPushButton>("c1024")->text(), QStringLiteral("Mini / NONSTOP"));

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
        TarimetrSettings s;
        s.uctStart = 15;
        s.uctStartNext = 3;
        s.dodrzovatMesic = 1;
        {
            BillingPeriodDialog d(s);
            QCOMPARE(d.windowTitle(), QStringLiteral("Zvolte si vlastní účetní období"));
            auto* next = d.findChild<QComboBox*>(QStringLiteral("c1032"));
            QCOMPARE(s.uctStartNext, 15u);
            QVERIFY(!next->isEnabled());
            d.findChild<QComboBox*>(QStringLiteral("c1031"))->setCurrentIndex(9);
            QCOMPARE(next->currentIndex(), 9);
            d.findChild<QCheckBox*>(QStringLiteral("c1034"))->click();
            QVERIFY(next->isEnabled());
            next->setCurrentIndex(0);
            d.reject();
        }
        // The box holds also after Storno.
        QCOMPARE(s.dodrzovatMesic, 0u);
        QCOMPARE(s.uctStart, 15u);
        {
            BillingPeriodDialog d(s);
            d.findChild<QComboBox*>(QStringLiteral("c1032"))->setCurrentIndex(0);
            d.accept();
        }
        QCOMPARE(s.uctStart, 15u);
        QCOMPARE(s.uctStartNext, 1u);
    }
};

QTEST_MAIN(MainDialogTest)
#include "MainDialogTest.moc"
