// Pictures of the dialogs for a person to look at: every settings tab, the colours dialog in both
// input modes, the about box, the out-of-memory message, the decoders dialog, the decoded rows
// and items and the main window with the overview strip, saved as PNG files into $SHOT_DIR.
#include "DecodedCapture.h"
#include "SimulatedWindow.h"

#include <pravex/DecodeRunner.h>
#include <pravex/MainUnit.h>
#include <pravex/PravexDialogs.h>
#include <pravex/PravexForms.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TDecodersForm.h>
#include <pravex/TMainForm.h>
#include <testing/ShotDir.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace pravex;

namespace {

class NoEffects : public GeneralCloseEffects
{
public:
    void ReleasePort() override {}
    void SetLptPort() override {}
    void AllocMemory() override {}
    void changeTime() override {}
    void ResetBtClick() override {}
    void Repaint() override {}
};

} // namespace

class DialogShots : public QObject
{
    Q_OBJECT

private:
    QDir m_dir;

    void Save(QWidget& widget, const QString& name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QString path = m_dir.filePath(name + ".png");
        QVERIFY2(widget.grab().save(path), qPrintable(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }

private slots:
    void initTestCase()
    {
        const std::optional<QDir> dir = testsupport::ShotDir();
        if (!dir)
            QSKIP("SHOT_DIR is not set");
        m_dir = *dir;
    }

    // One set of dialogs, kept as the main window keeps it: each showing follows the mode in force.
    void dialogsInBothModes()
    {
        Analyzer analyzer;
        analyzer.Settings.TriggerEnabled = true;
        analyzer.State.Graph.Lines[7].Name = "Hodiny";
        analyzer.State.Graph.Lines[6].Color = 0x0000FF;
        analyzer.State.Graph.Background = 0xC0C0C0;
        NoEffects effects;
        PravexDialogs dialogs(analyzer, effects, [] {});
        const char* const tabNames[] = {"port", "sampling", "view", "trigger"};
        for (InputMode input : {InputMode::DataLines, InputMode::StatusLines}) {
            analyzer.Settings.Input = input;
            const bool data = input == InputMode::DataLines;
            const QString mode = data ? QStringLiteral("-data") : QStringLiteral("-status");

            dialogs.General.show();
            auto* tabs = dialogs.General.findChild<QTabWidget*>("PageControl1");
            for (int i = 0; i < tabs->count(); ++i) {
                // Only the trigger tab differs between the modes.
                if (!data && i != static_cast<int>(GeneralTab::Trigger))
                    continue;
                tabs->setCurrentIndex(i);
                Save(dialogs.General, QStringLiteral("pravex-general-%1%2").arg(tabNames[i], i == 3 ? mode : ""));
            }
            dialogs.General.reject();

            dialogs.Colors.show();
            Save(dialogs.Colors, QStringLiteral("pravex-colors") + mode);
            dialogs.Colors.reject();
        }
        dialogs.About.show();
        Save(dialogs.About, "pravex-about");
    }

    // A buffer that cannot be had: the message box the core asks for, as the window shows it. At the
    // smallest size the message is the last word, so no settings dialog follows.
    void loadingStrip()
    {
        TLoadingForm splash;
        splash.ShowAndPaint();
        QCOMPARE(splash.size(), QSize(400, 21));
        Save(splash, "pravex-loading");
    }

    // The decoders dialog with the installed decoders: a UART on a named line, then an I²C bus with an
    // EEPROM on it, and a required channel left out.
    void decodersDialog()
    {
        DecodeRunner runner;
        std::string error;
        auto installed = runner.Decoders(&error);
        QVERIFY2(!installed.empty(), error.c_str());
        Analyzer analyzer;
        analyzer.Settings.Input = InputMode::DataLines;
        analyzer.State.Graph.Lines[0].Name = "RxD";
        analyzer.State.Graph.Lines[1].Name = "SCL";
        analyzer.State.Graph.Lines[2].Name = "SDA";
        TDecodersForm form;
        form.SetCheck(
            [&](const std::vector<DecoderRequest>& stack) { return runner.Check(stack, analyzer.State.Graph); });
        form.Load(installed, CaptureLineChoices(analyzer), {{"uart", {{"rx", "d0"}, {"baudrate", "9600"}}}});
        form.show();
        Save(form, "pravex-decoders-uart");

        form.Load(installed, CaptureLineChoices(analyzer), {{"i2c", {{"scl", "d1"}}}, {"eeprom24xx", {}}});
        auto* filter = form.findChild<QLineEdit*>("FilterEdit");
        QTest::keyClicks(filter, "eeprom");
        form.findChild<QListWidget*>("StackList")->setCurrentRow(0);
        QTest::mouseClick(form.findChild<QPushButton*>("OKBt"), Qt::LeftButton);
        QVERIFY(form.isVisible());
        QCoreApplication::processEvents(); // the new fields show from the event loop
        Save(form, "pravex-decoders-i2c-eeprom");
    }

    void outOfMemoryMessage()
    {
        Analyzer analyzer;
        analyzer.Settings.BufferSize = kMinBufferSize;
        SteadyCounter counter;
        PortUnit port(counter, [](bool) {});
        QtAnalyzerPrompts prompts;
        MainUnit main(analyzer, port, prompts, [](Analyzer&) { return false; });

        QString text;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            Save(*box, "pravex-out-of-memory");
            box->accept();
        });
        poll.start(10);
        QCOMPARE(main.AllocMemory(), AllocResult::EndProgram);
        QCOMPARE(text, QStringLiteral("Málo paměti pro alokaci bufferu!"));
    }

    // A serial line decoded by the installed decoders: the rows under the traces over the whole capture
    // and zoomed in on a few bytes, and the table of the decoded items.
    void decodedRowsAndItems()
    {
        SimulatedWindow window;
        const auto settings = [](Analyzer& a) {
            a.Settings.BufferSize = 100000;
            a.Settings.Input = InputMode::DataLines;
            a.Settings.WindowWidth = 900;
            a.Settings.WindowHeight = 620;
        };
        QCOMPARE(window.Start(settings), StartUpResult::Run);
        Analyzer& analyzer = window.analyzer;
        MainUnit& main = window.main;
        TMainForm& form = window.form;
        analyzer.State.Graph.Lines[0].Name = "RX";
        test::WriteUart(analyzer, "Ahoj, tady pravex. Dekodovani UART 115200 Bd.", 0, 1e6 / 115200.0, 20000, 3);
        DecoderLibrary library;
        QVERIFY2(!library.StartError(), library.StartError() ? library.StartError()->c_str() : "");
        std::string error;
        const auto result = test::DecodeCapture(library, analyzer, {"uart:rx=d0:baudrate=115200"}, &error);
        QVERIFY2(result, error.c_str());
        form.show();
        form.ShowDecodeResult(result);
        main.ResetBtClick();
        form.PaintBox1->EnsurePainted();
        Save(form, "pravex-decode-rows-whole");

        form.DecodedItems1->trigger();
        QTableView* table = form.DecodedItemsForm->Table;
        QVERIFY(table->model()->rowCount() > 10);
        // The sixth byte, at a zoom that shows the bytes' texts.
        for (int i = 0; i < 6; ++i)
            main.PlusBtClick();
        int row = 0;
        for (int seen = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 1).data().toString() == QStringLiteral("uart: RX") && ++seen == 6)
                break;
        QVERIFY(row < table->model()->rowCount());
        table->selectRow(row);
        form.DecodedItemsForm->ItemPicked(row);
        form.PaintBox1->EnsurePainted();
        Save(form, "pravex-decode-rows-zoomed");
        table->scrollTo(table->model()->index(row, 0));
        Save(*form.DecodedItemsForm, "pravex-decoded-items");
        form.DecodedItemsForm->hide();

        // An I²C write to an EEPROM at 0x50 (address 0x0010, then "Ahoj"), SCL on d1 and SDA on d0,
        // 100 kHz, with the EEPROM decoder stacked on the I²C one.
        analyzer.State.Graph.Lines[0].Name = "SDA";
        analyzer.State.Graph.Lines[1].Name = "SCL";
        test::WriteI2c(analyzer, 1, 0, 0x50, std::string("\x00\x10", 2) + "Ahoj", 5, 2000);
        const auto i2c =
            test::DecodeCapture(library, analyzer, {"i2c:scl=d1:sda=d0", "eeprom24xx:chip=generic"}, &error);
        QVERIFY2(i2c, error.c_str());
        form.ShowDecodeResult(i2c);
        main.ResetBtClick();
        for (int i = 0; i < 7; ++i)
            main.PlusBtClick();
        main.ShowSample(2350);
        form.PaintBox1->EnsurePainted();
        Save(form, "pravex-decode-rows-i2c");
    }

    // The window on the simulated port, zoomed in 8 times and moved right: the strip under the traces
    // shows where that view lies in the capture, over the lines' activity.
    void mainWindowWithOverview()
    {
        SimulatedWindow window;
        const auto settings = [](Analyzer& a) {
            a.Settings.Input = InputMode::DataLines;
            a.Settings.BufferSize = 1000000;
            a.Settings.WindowWidth = 800;
            a.Settings.WindowHeight = 560;
        };
        QCOMPARE(window.Start(settings), StartUpResult::Run);
        MainUnit& main = window.main;
        TMainForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(main.GoBtClick(), CaptureOutcome::FreeRunning);
        form.ShowOverview1->trigger();
        for (int i = 0; i < 3; ++i)
            form.PlusBtClick();
        form.Overview1->onMoveTo(form.Overview1->width() * 2 / 3);
        form.PaintBox1->EnsurePainted();
        QVERIFY(form.Overview1->isVisible());
        Save(form, "pravex-main-overview");
    }
};

QTEST_MAIN(DialogShots)
#include "DialogShots.moc"
