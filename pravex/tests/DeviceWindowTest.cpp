// The window choosing libsigrok's demo device through the "Zdroj" menu and its dialog, capturing from
// it and showing the traces; the port stays the default. On the offscreen platform.
#include "SimulatedWindow.h"

#include <pravex/SourceUnit.h>
#include <pravex/TDeviceForm.h>
#include <pravex/TracePlot.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace pravex;

// Each slot runs against a full simulated main window on the offscreen platform, driving the real
// menu actions and device dialog.
class DeviceWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedWindow> m_window;

private slots:
    void init()
    {
        m_window = std::make_unique<SimulatedWindow>();
        // The large buffer is set before start-up, and start-up must reach Run. The tests then
        // wait until the form is exposed, so clicks and grabs act on a shown window.
        QCOMPARE(m_window->Start([](Analyzer& a) { a.Settings.BufferSize = 100000; }), StartUpResult::Run);
        m_window->form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->form));
    }
    // Destroying the window after each slot means the next slot starts from a fresh window and
    // settings folder.
    void cleanup() { m_window.reset(); }

    void portIsTheDefault()
    {
        TMainForm& f = m_window->form;
        QVERIFY(f.Source->Port1->isChecked());
        QVERIFY(!f.Source->Device1->isChecked());
        QVERIFY(!m_window->main.UsesDevice());
    }

    void demoChosenInTheDialogCapturesAndShowsTraces()
    {
        TMainForm& f = m_window->form;
        // The real dialog: it scans, lists the demo, offers its rates and channels.
        QTimer::singleShot(0, [] {
            auto* form = dynamic_cast<TDeviceForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTRY_VERIFY(form->Devices->count() > 0);
            QVERIFY(form->Devices->item(0)->text().startsWith(QStringLiteral("demo – Demo device")));
            QCOMPARE(form->Channels->count(), 8);
            const int rate = form->Rate->findData(QVariant::fromValue<qulonglong>(1'000'000));
            QVERIFY(rate >= 0);
            form->Rate->setCurrentIndex(rate);
            // An options text that is not in key=value form must keep the dialog open and ask for
            // that form. Clearing the text lets the second OkClick accept it.
            form->Options->setText(QStringLiteral("oops"));
            form->OkClick();
            QVERIFY(form->isVisible());
            QVERIFY(form->Status->text().contains(QStringLiteral("KLÍČ=HODNOTA")));
            form->Options->clear();
            form->OkClick();
        });
        f.Source->Device1->trigger();
        QVERIFY(f.Source->Device1->isChecked());
        QVERIFY(f.Source->Device1->text().contains(QStringLiteral("demo")));
        QVERIFY(m_window->main.UsesDevice());
        // The choice must already be written to pravex.ini in the test folder, rate included, when
        // the dialog closes.
        const SourceSettings saved = LoadSourceSettings(m_window->folder.filePath("pravex.ini").toStdString());
        QVERIFY(saved.UseDevice);
        QCOMPARE(saved.Device.Rate, std::uint64_t{1'000'000});

        // The capture runs asynchronously. The serial number changes when it lands, and the Go
        // button is enabled again only after it lands.
        const auto serial = m_window->analyzer.State.CaptureSerial;
        f.GoBt->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->analyzer.State.CaptureSerial != serial, 5000);
        QTRY_VERIFY(f.GoBt->isEnabled());
        QCOMPARE(m_window->analyzer.State.Graph.Lines[0].Name, std::string("D0"));
        QCOMPARE(m_window->analyzer.State.SampleRate, 1e6);
        // The demo's pattern is there, sample for sample.
        QCOMPARE(*LogicalSample(m_window->analyzer, 1), std::uint8_t{0xD9});
        QCOMPARE(*LogicalSample(m_window->analyzer, 2), std::uint8_t{0xB6});
        // A screenshot is saved only when SHOT_DIR is set, so ordinary runs write nothing.
        if (const QByteArray dir = qgetenv("SHOT_DIR"); !dir.isEmpty())
            f.grab().save(QString::fromUtf8(dir) + QStringLiteral("/pravex-demo-device.png"));

        // Back to the port: saved as such.
        f.Source->Port1->trigger();
        QVERIFY(!m_window->main.UsesDevice());
        QVERIFY(!LoadSourceSettings(m_window->folder.filePath("pravex.ini").toStdString()).UseDevice);
    }
};

QTEST_MAIN(DeviceWindowTest)
#include "DeviceWindowTest.moc"
