// The main window decoding what it shows with the stack of the settings, on the offscreen platform.
#include "DecodedCapture.h"
#include "SimulatedWindow.h"

#include <pravex/DecodeRunner.h>
#include <pravex/TDecodedItemsForm.h>
#include <pravex/TMainForm.h>

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace pravex;

class DecodeWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DecodeRunner> m_runner;
    std::unique_ptr<SimulatedWindow> m_window;

private slots:
    void initTestCase()
    {
        m_runner = std::make_unique<DecodeRunner>();
        m_window = std::make_unique<SimulatedWindow>(m_runner.get());
        const auto settings = [](Analyzer& a) {
            a.Settings.BufferSize = 100000;
            a.Settings.Input = InputMode::DataLines;
            a.Settings.Decoders = {{"uart", {{"rx", "d2"}, {"baudrate", "9600"}, {"format", "ascii"}}}};
        };
        QCOMPARE(m_window->Start(settings), StartUpResult::Run);
        m_window->form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->form));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_runner.reset();
    }

    // The start-up buffer is no capture: it is not decoded. An opened file is, with the stack in force.
    void anOpenedFileIsDecodedAndShown()
    {
        QVERIFY(!m_window->form.Decoding->Unit.View.Running);
        QVERIFY(!m_window->form.Decoding->Unit.View.Result);
        test::WriteUart(m_window->analyzer, "OK", 2, 1e6 / 9600, 500, 2);
        const QString path = m_window->folder.filePath("uart.pvx");
        QVERIFY(m_window->main.SaveCapture(path.toStdString()));
        m_window->form.OpenFile(path);
        auto* status = m_window->form.findChild<QLabel*>("DecodeStatus");
        QVERIFY(status);
        QTRY_VERIFY(m_window->form.Decoding->Unit.View.Result);
        QVERIFY(status->text().startsWith(QStringLiteral("Dekódováno: ")));
        QVERIFY(!m_window->form.findChild<QProgressBar*>("DecodeProgress")->isVisible());
        QVERIFY(m_window->form.DecodeRows->isVisible());
        // The status has a line of its own between the buttons and the status bar, whose panels keep
        // their widths.
        QVERIFY(status->isVisible());
        const QRect go(m_window->form.GoBt->mapTo(&m_window->form, QPoint(0, 0)), m_window->form.GoBt->size());
        QVERIFY(status->geometry().top() > go.bottom());
        QVERIFY(status->geometry().bottom() < m_window->form.statusBar()->geometry().top());
        for (std::size_t i = 1; i < m_window->form.StatusPanels.size(); ++i)
            QVERIFY(m_window->form.StatusPanels[i]->x() >= m_window->form.StatusPanels[i - 1]->geometry().right());
        QVERIFY(m_window->form.StatusPanels.back()->geometry().right() < m_window->form.statusBar()->width());
        QStringList texts;
        for (const AnnotationRef a : m_window->form.Decoding->Unit.View.Result->Annotations)
            if (a.Row == "rx-data" && a.Texts.front().size() == 1)
                texts << QString::fromStdString(std::string(a.Texts.front()));
        QCOMPARE(texts, (QStringList{"O", "K"}));
    }

    // A capture drops the items of the one before and is decoded in its turn.
    void aCaptureIsDecodedInItsTurn()
    {
        const auto before = m_window->form.Decoding->Unit.View.Result;
        QVERIFY(before);
        m_window->form.GoBtClick();
        QVERIFY(m_window->main.View.Capturing);
        QTRY_VERIFY(!m_window->main.View.Capturing);
        QTRY_VERIFY(!m_window->form.Decoding->Unit.View.Running);
        QVERIFY(m_window->form.Decoding->Unit.View.Result);
        QVERIFY(m_window->form.Decoding->Unit.View.Result != before);
    }

    // A decoder's Python error: the status line says it failed, its tip holds the traceback.
    void aDecodersErrorShowsItsTraceback()
    {
        auto& decoding = *m_window->form.Decoding;
        decoding.Unit.SetupChanged({{"uart", {{"rx", "d0"}, {"baudrate", "0"}}}});
        decoding.Mirror();
        QTRY_VERIFY(!decoding.Unit.View.Running);
        auto* status = m_window->form.findChild<QLabel*>("DecodeStatus");
        QVERIFY(status->text().startsWith(QStringLiteral("Dekódování selhalo: ")));
        QTRY_VERIFY(status->toolTip().contains(QStringLiteral("Traceback (most recent call last):")));
        QVERIFY(status->toolTip().contains(QStringLiteral("ZeroDivisionError")));
    }
};

QTEST_MAIN(DecodeWindowTest)
#include "DecodeWindowTest.moc"
