// The main window decoding what it shows with the stack of the settings, on the offscreen platform.
#include "DecodedCapture.h"

#include <pravex/DecodeRunner.h>
#include <pravex/MainUnit.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TDecodedItemsForm.h>
#include <pravex/TMainForm.h>

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pravex;

class DecodeWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    Analyzer m_analyzer;
    std::unique_ptr<DecodeRunner> m_runner;
    std::unique_ptr<SteadyCounter> m_counter;
    std::unique_ptr<PortUnit> m_port;
    std::unique_ptr<QtAnalyzerPrompts> m_prompts;
    std::unique_ptr<MainUnit> m_main;
    std::unique_ptr<TMainForm> m_form;

private slots:
    void initTestCase()
    {
        m_runner = std::make_unique<DecodeRunner>();
        m_counter = std::make_unique<SteadyCounter>();
        m_port = std::make_unique<PortUnit>(*m_counter);
        m_prompts = std::make_unique<QtAnalyzerPrompts>();
        m_main = std::make_unique<MainUnit>(m_analyzer, *m_port, *m_prompts);
        m_form = std::make_unique<TMainForm>(m_analyzer, *m_main, *m_prompts, nullptr, m_runner.get());
        StartUpOptions options;
        options.WinDir = m_folder.path().toStdString();
        options.KnownRate = 1000000.0;
        options.AdjustSettings = [](Analyzer& a) {
            a.Settings.PortDevice = "sim";
            a.Settings.BufferSize = 100000;
            a.Settings.Input = InputMode::DataLines;
            a.Settings.Decoders = {{"uart", {{"rx", "d2"}, {"baudrate", "9600"}, {"format", "ascii"}}}};
        };
        QCOMPARE(m_form->MainFormCreate(options), StartUpResult::Run);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_main.reset();
        m_runner.reset();
    }

    // The start-up buffer is no capture: it is not decoded. An opened file is, with the stack in force.
    void anOpenedFileIsDecodedAndShown()
    {
        QVERIFY(!m_form->Decoding->Unit.View.Running);
        QVERIFY(!m_form->Decoding->Unit.View.Result);
        test::WriteUart(m_analyzer, "OK", 2, 1e6 / 9600, 500, 2);
        const QString path = m_folder.filePath("uart.pvx");
        QVERIFY(m_main->SaveCapture(path.toStdString()));
        m_form->OpenFile(path);
        auto* status = m_form->findChild<QLabel*>("DecodeStatus");
        QVERIFY(status);
        QTRY_VERIFY(m_form->Decoding->Unit.View.Result);
        QVERIFY(status->text().startsWith(QStringLiteral("Dekódováno: ")));
        QVERIFY(!m_form->findChild<QProgressBar*>("DecodeProgress")->isVisible());
        QVERIFY(m_form->DecodeRows->isVisible());
        // The status has a line of its own between the buttons and the status bar, whose panels keep
        // their widths.
        QVERIFY(status->isVisible());
        const QRect go(m_form->GoBt->mapTo(m_form.get(), QPoint(0, 0)), m_form->GoBt->size());
        QVERIFY(status->geometry().top() > go.bottom());
        QVERIFY(status->geometry().bottom() < m_form->statusBar()->geometry().top());
        for (std::size_t i = 1; i < m_form->StatusPanels.size(); ++i)
            QVERIFY(m_form->StatusPanels[i]->x() >= m_form->StatusPanels[i - 1]->geometry().right());
        QVERIFY(m_form->StatusPanels.back()->geometry().right() < m_form->statusBar()->width());
        QStringList texts;
        for (const Annotation& a : m_form->Decoding->Unit.View.Result->Annotations)
            if (a.Row == "rx-data" && a.Texts.front().size() == 1)
                texts << QString::fromStdString(a.Texts.front());
        QCOMPARE(texts, (QStringList{"O", "K"}));
    }

    // A capture drops the items of the one before and is decoded in its turn.
    void aCaptureIsDecodedInItsTurn()
    {
        const auto before = m_form->Decoding->Unit.View.Result;
        QVERIFY(before);
        m_form->GoBtClick();
        QVERIFY(m_main->View.Capturing);
        QTRY_VERIFY(!m_main->View.Capturing);
        QTRY_VERIFY(!m_form->Decoding->Unit.View.Running);
        QVERIFY(m_form->Decoding->Unit.View.Result);
        QVERIFY(m_form->Decoding->Unit.View.Result != before);
    }
};

QTEST_MAIN(DecodeWindowTest)
#include "DecodeWindowTest.moc"
