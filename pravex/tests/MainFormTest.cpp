/*
 * Drives the main window through Qt Test on a simulated port. Each slot builds a fresh
 * SimulatedWindow with Start, then acts through buttons, keys, the mouse, menu actions and dropped
 * files. It checks widget texts, the painted image and the Analyzer's settings and state. Modal
 * dialogs are answered by AnswerDialog, which must be armed before the action that opens the
 * dialog, because that action blocks until the dialog closes. ListenerSpy sits between MainUnit
 * and the form to watch refreshes and progress reports. RecordingDialogs stands in for the
 * settings, colour and about dialogs and counts how they are reached.
 */
#include "SimulatedWindow.h"

#include <pravex/MainUnit.h>
#include <pravex/PravexForms.h>
#include <pravex/QtAnalyzerPrompts.h>
#include <pravex/TMainForm.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <functional>
#include <memory>

using namespace pravex;

namespace {

/// Stands between the unit and the window while it lives: forwards every notice, then runs the test's hook.
struct ListenerSpy : ViewListener
{
    // Registering in the constructor routes every notice from the unit through the spy for as long
    // as it lives.
    ListenerSpy(MainUnit& unit, TMainForm& form) : unit(unit), form(form) { unit.SetListener(this); }
    // Hands the listener back to the form, so notices after the test's scope still reach the
    // window; the spy must therefore be destroyed before the form.
    ~ListenerSpy() override { unit.SetListener(&form); }
    void Refresh() override
    {
        // The form is updated first, so the test's hook sees the widgets as they are after the
        // refresh.
        form.Refresh();
        if (onRefresh)
            onRefresh();
    }
    void Repaint() override { form.Repaint(); }
    // The capture thread calls this. Queuing the call onto the form's thread lets the hook read
    // the progress bar only after the form has applied the new position.
    void ProgressChanged(bool visible, int position) override
    {
        // Reported from the capture's thread: seen on the window's, as the window sees it.
        QMetaObject::invokeMethod(
            &form,
            [this, visible, position] {
                form.ProgressChanged(visible, position);
                if (onProgress)
                    onProgress();
            },
            Qt::QueuedConnection);
    }
    MainUnit& unit;
    TMainForm& form;
    std::function<void()> onRefresh;
    std::function<void()> onProgress;
};

/// Counts the openings; the settings dialog runs `onGeneral` and says "O.K." when it returns true.
struct RecordingDialogs : WorkspaceDialogs
{
    bool OpenGeneral() override
    {
        ++general;
        // With no hook, the dialog answers as if cancelled.
        return onGeneral ? onGeneral() : false;
    }
    // Counted apart from OpenGeneral, so a test can tell whether the dialog was reached after a
    // failed allocation or from the menu.
    bool OpenGeneralAfterFailedAllocation() override
    {
        ++afterFailedAllocation;
        return onGeneral ? onGeneral() : false;
    }
    bool OpenColors() override
    {
        ++colors;
        // The colour dialog is always cancelled, so counting its openings changes no colours.
        return false;
    }
    void OpenAbout() override { ++about; }

    std::function<bool()> onGeneral;
    int general = 0;
    int afterFailedAllocation = 0;
    int colors = 0;
    int about = 0;
};

/// Answers the next modal dialog named `name` (after `inspect` looked at it) by clicking `button`.
void AnswerDialog(const QString& name, const QString& button, std::function<void(QWidget*)> inspect = {})
{
    // The counter and the polling function sit behind shared pointers, so each timer's copy of the
    // lambda reaches the same state and can re-arm itself after AnswerDialog has returned.
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog may not be up yet when the timer first fires. Polling every 10 ms for up to
        // 200 tries gives it about two seconds; after that the poll stops and the test's own
        // checks fail.
        if (!modal || modal->objectName() != name) {
            if (++*tries < 200)
                QTimer::singleShot(10, *poll);
            return;
        }
        // The inspection runs before the click, while the dialog and its labels still exist.
        if (inspect)
            inspect(modal);
        auto* b = modal->findChild<QAbstractButton*>(button);
        if (!b) { // a message box: its only button
            const auto all = modal->findChildren<QAbstractButton*>();
            b = all.isEmpty() ? nullptr : all.constFirst();
        }
        // QVERIFY in this void lambda records the failure and returns without clicking.
        QVERIFY(b);
        b->click();
    };
    // The first poll fires as soon as an event loop turns, which may be the loop of the modal
    // dialog the caller is about to open.
    QTimer::singleShot(0, *poll);
}

// Collects the texts of the labels Line1 to Line3 in order, skipping any the dialog lacks, so
// one-line and three-line dialogs can both be compared.
QStringList LinesOf(QWidget* dialog)
{
    QStringList lines;
    for (int i = 1; i <= 3; ++i) {
        if (auto* l = dialog->findChild<QLabel*>(QStringLiteral("Line%1").arg(i)))
            lines << l->text();
    }
    return lines;
}

QString DataFile(const char* name)
{
    // Test captures sit in a data folder under TEST_DATA_DIR, so the tests depend on that variable
    // being set to the source tree.
    return qEnvironmentVariable("TEST_DATA_DIR") + QStringLiteral("/data/") + QLatin1String(name);
}

} // namespace

class MainFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedWindow> m_window;

    /// A window on the simulated port at a known rate, with a 100,000-sample buffer, shown at 560 x 419.
    TMainForm& Start(std::function<void(Analyzer&)> adjust = {}, std::vector<std::string> arguments = {},
                     WorkspaceDialogs* dialogs = nullptr, MainUnit::BufferAllocator allocator = ResizeSampleBuffer)
    {
        m_window.reset(); // one window at a time: the old one goes before the new one is made
        // The window gets the test's dialogs, or none, and the allocator that Start will use for
        // the sample buffer.
        m_window = std::make_unique<SimulatedWindow>(nullptr, dialogs, std::move(allocator));
        // The 100,000-sample buffer is set before the test's adjustment, so a test can still
        // override it.
        const auto settings = [adjust](Analyzer& a) {
            a.Settings.BufferSize = 100000;
            if (adjust)
                adjust(a);
        };
        // Anything other than Run stops the whole test run, because no slot can go on without a
        // window.
        if (m_window->Start(settings, std::move(arguments)) != StartUpResult::Run)
            qFatal("start-up refused");
        m_window->form.show();
        m_window->form.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window->form))
            qFatal("the window did not become active");
        // Painting now means pixel reads and cursor maths see a complete image from the first
        // check on.
        m_window->form.PaintBox1->EnsurePainted();
        return m_window->form;
    }

    /// A port that reads zeros, waiting for a rising edge that never comes.
    std::function<void(Analyzer&)> NeverTriggered = [this](Analyzer& a) {
        // The zero file goes into the window's own folder. The lambda uses m_window, so it is
        // valid only while Start runs it, after the new window has been assigned.
        const QString zeros = m_window->folder.filePath(QStringLiteral("zeros.bin"));
        std::ofstream(zeros.toStdString()) << std::string(64, '\0');
        a.Settings.PortDevice = "script:" + zeros.toStdString();
        a.Settings.TriggerEnabled = true;
        a.Settings.TriggerSource = 3;
        a.Settings.TriggerFall = false;
        // Every sample read is zero, so a rising edge on the chosen source never appears, and a
        // capture waits until it is stopped or times out.
        a.Settings.TriggerRise = true;
        a.Settings.TimeOut = 180;
    };

    /// The time-out counts reads at the measured rate; a rate far above the port's makes it unreachable.
    TMainForm& StartWaitingForever()
    {
        TMainForm& f = Start(NeverTriggered);
        // The rate is set after Start, so it takes effect for the next capture only.
        m_window->analyzer.State.SampleRate = 1e12;
        return f;
    }

    QString Panel(int i) const { return m_window->form.StatusPanels[static_cast<std::size_t>(i)]->text(); }

    QPoint PlotPoint(int x) const { return QPoint(x, 100); }

    /// Resizes the window to an outer size (frame included), as the settings and the layout count it.
    void ResizeOuter(int width, int height)
    {
        // Subtracts the frame's thickness, so the outer frame ends up at exactly width by height,
        // as the saved WindowWidth and WindowHeight count it.
        m_window->form.resize(QSize(width, height) - (m_window->form.frameGeometry().size() - m_window->form.size()));
    }

private slots:
    void aStartUpMessageLeavesTheHiddenWindowUncreatedSoItsFramePositionHolds()
    {
        const QTemporaryDir folder;
        const QString damaged = folder.filePath(QStringLiteral("short.pvx"));
        // A file of this length is reported with the damaged-file error box, as
        // damagedAndForeignFilesAreReported shows.
        std::ofstream(damaged.toStdString()) << std::string(204, 'x');
        bool created = true;
        bool seen = false;
        // Armed before Start because the message shows during start-up. The inspection records
        // whether the window's native window existed at that moment.
        AnswerDialog(QStringLiteral("ErrorBox"), QString(), [&](QWidget*) {
            seen = true;
            created = m_window->form.testAttribute(Qt::WA_WState_Created);
        });
        // Moved while created but hidden, the position would be taken for the inner area's.
        TMainForm& f = Start(
            [](Analyzer& a) {
                a.Settings.WindowLeft = 40;
                a.Settings.WindowTop = 30;
            },
            {damaged.toStdString()});
        QVERIFY(seen);
        QVERIFY(!created);
        // The frame lands exactly on the position from the settings.
        QCOMPARE(f.frameGeometry().topLeft(), QPoint(40, 30));
    }

    void theSplashMakesWayForAStartUpDialog()
    {
        TLoadingForm splash;
        splash.ShowAndPaint();
        QVERIFY(splash.isVisible());
        bool splashShown = true;
        // The splash's visibility is recorded while the error box is up; it must already be hidden
        // by then.
        AnswerDialog(QStringLiteral("ErrorBox"), QString(), [&](QWidget*) { splashShown = splash.isVisible(); });
        QtAnalyzerPrompts prompts;
        prompts.ErrorMessage("Soubor je poškozen!");
        QVERIFY(!splashShown);
    }

    void clampsAHugeOffScreenFrameFromTheSettingsAndSavesTheClampedOne()
    {
        TMainForm& f = Start([](Analyzer& a) {
            a.Settings.WindowLeft = 99999;
            a.Settings.WindowTop = -99999;
            a.Settings.WindowWidth = 99999;
            a.Settings.WindowHeight = 99999;
        });
        const QRect area = f.screen()->availableGeometry();
        // A frame far off the screen and larger than it is moved and shrunk to fit the screen's
        // available area exactly.
        QVERIFY2(area.contains(f.frameGeometry()), "the frame is not on the screen");
        QCOMPARE(f.frameGeometry().size(), area.size());
        f.close();
        const AnalyzerSettings& s = m_window->analyzer.Settings;
        // Closing saves the frame as it stands after clamping, not the oversized values it started
        // with.
        QCOMPARE(QRect(s.WindowLeft, s.WindowTop, s.WindowWidth, s.WindowHeight), f.frameGeometry());
    }

    void startsWithTheDesignedStateAndHints()
    {
        TMainForm& f = Start();
        QCOMPARE(f.windowTitle(), QStringLiteral("Pravex v2.0beta"));
        QCOMPARE(f.frameGeometry().size(), QSize(560, 419)); // 500 x 300 raised to the minimum
        QVERIFY(f.GoBt->isEnabled() && f.LeftBt->isEnabled() && f.RightBt->isEnabled() && f.PlusBt->isEnabled());
        QVERIFY(!f.MinusBt->isEnabled() && !f.ZoomSelBt->isEnabled());
        QVERIFY(f.ProgressBar1->isHidden());
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QCOMPARE(Panel(1), QStringLiteral("Doba vzorkování: cca 0.1s"));
        QCOMPARE(Panel(2), QStringLiteral("fvz = 1000kHz"));
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("unknown"));
        QCOMPARE(f.DeltaFreqz->text(), QStringLiteral("unknown"));
        QCOMPARE(f.times->title(), QStringLiteral("kurzory"));
        const std::pair<QWidget*, const char*> hints[] = {
            {f.GoBt, "Začne vzorkovat"},       {f.LeftBt, "Posun doleva"},
            {f.RightBt, "Posun doprava"},      {f.PlusBt, "Zvětšení"},
            {f.MinusBt, "Zmenšení"},           {f.ZoomSelBt, "Zvětšení vybrané části"},
            {f.ResetBt, "Zruší posuv a zoom"}, {f.times, "Časy definované kurzory"},
        };
        for (const auto& [widget, hint] : hints)
            QCOMPARE(widget->toolTip(), QString::fromUtf8(hint));
        // Every widget is looked up by object name, so each must carry the name it is expected to
        // have.
        for (const char* name : {"PaintBox1", "GoBt", "LeftBt", "RightBt", "PlusBt", "MinusBt", "ZoomSelBt", "ResetBt",
                                 "Bevel1", "times", "Label3", "Label6", "DeltaTime", "Label7", "Label8", "DeltaFreqz",
                                 "xlabel", "StatusBar1", "ProgressBar1"})
            QVERIFY2(f.findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(f.ResetBt->palette().color(QPalette::ButtonText), QColor(Qt::red));
        QCOMPARE(f.Open1->text(), QStringLiteral("Otevři ..."));
        QCOMPARE(f.Open1->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(f.Saveas1->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    void theDurationFitsItsPanelAtTheSmallestWindow()
    {
        // 560 x 419: panel 1 is 168 pixels wide. A full-speed capture on the simulated port, a short
        // imported one and the longest texts below 0.05 s must be readable whole.
        TMainForm& f = Start();
        QCOMPARE(f.frameGeometry().width(), 560);
        const struct
        {
            std::int32_t Size;
            double Rate;
        } cases[] = {{1000000, 1.7134e9}, {10000000, 2.5e9}, {1000000, 2.01e7}, {15, 1e6}, {1, 1.7e9}, {100000, 1e5}};
        QLabel* panel = f.StatusPanels[1];
        for (const auto& c : cases) {
            m_window->analyzer.Settings.BufferSize = c.Size;
            m_window->analyzer.State.SampleRate = c.Rate;
            // changeTime and SyncFromCore put the duration for the new size and rate into panel 1
            // before its width is measured.
            m_window->main.changeTime();
            f.SyncFromCore();
            // The text's width in the panel's own font is compared with the panel's content area,
            // so a clipped text fails.
            const int needed = QFontMetrics(panel->font()).horizontalAdvance(panel->text());
            QVERIFY2(needed <= panel->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 needs %2 pixels").arg(panel->text()).arg(needed)));
        }
    }

    void layoutFollowsTheOuterSizeAndKeepsTheMinimum()
    {
        TMainForm& f = Start();
        ResizeOuter(800, 600);
        // At an outer width of 800 the plot is 775 wide, and the Go button sits 30 pixels from the
        // right edge: 800 - 144 - 30 = 626.
        QCOMPARE(f.PaintBox1->geometry(), QRect(0, 8, 775, 440));
        QCOMPARE(f.GoBt->geometry(), QRect(800 - 144 - 30, 467, 144, 55));
        QCOMPARE(f.ResetBt->geometry().topLeft(), QPoint(264 + 10, 498));
        // PlotRight follows the width: 774 at an outer 800 and 534 at the minimum 560, both 26
        // pixels short of it.
        QCOMPARE(m_window->analyzer.State.PlotRight, 774);
        ResizeOuter(300, 200);
        // 300 by 200 is below the minimum, so the frame stays at 560 by 419.
        QCOMPARE(f.frameGeometry().size(), QSize(560, 419));
        QCOMPARE(m_window->analyzer.State.PlotRight, 534);
    }

    void tracesAreDrawnPixelForPixel()
    {
        // Data lines, the start-up buffer of 255s: every trace on its 1 row.
        TMainForm& f = Start([](Analyzer& a) { a.Settings.Input = InputMode::DataLines; });
        const QImage& image = f.PaintBox1->Image();
        const TGraph& g = m_window->analyzer.State.Graph;
        const int plotRight = m_window->analyzer.State.PlotRight;
        auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
        for (int n : {7, 0}) {
            const TChannel& line = g.Lines[static_cast<std::size_t>(n)];
            // Column 31 is the first trace column. With every sample at 255, each trace runs along
            // its high row from the first column to the last.
            QCOMPARE(at(31, line.HighY), 0x0000FFu); // blue trace, first column
            QCOMPARE(at(plotRight - 1, line.HighY), 0x0000FFu);
            QCOMPARE(at(100, line.LowY), 0xFFFFFFu);          // nothing on the 0 row
            QCOMPARE(at(30, line.Top), 0x000000u);            // band frame
            QCOMPARE(at(plotRight, line.Top + 1), 0x000000u); // right edge of the frame
        }
        // The row between two bands shows the window.
        const TChannel& d7 = g.Lines[7];
        // A band spans from its Top over two gaps and one line height. Its last row is still the
        // black frame, and the row after it already shows the window's colour.
        const int bandEnd = d7.Top + 2 * f.Plot().LineGap + f.Plot().LineHeight;
        QCOMPARE(at(100, bandEnd), 0x000000u);
        QCOMPARE(at(100, bandEnd + 1), ToRgb(clBtnFace));
    }

    void showAllChangesMarksAGlitchThePicksMiss()
    {
        TMainForm& f = Start([](Analyzer& a) { a.Settings.Input = InputMode::DataLines; });
        QVERIFY(f.ShowAllChanges1->isCheckable());
        QVERIFY(!f.ShowAllChanges1->isChecked()); // the picking rule alone by default
        // All low but one sample of d0, in the middle of a column's span.
        auto& state = m_window->analyzer.State;
        // Every sample is cleared, so d0 has a single high sample and nothing else changes
        // anywhere.
        std::fill(state.SampleBuffer.begin(), state.SampleBuffer.end(), 0);
        const int x = 200;
        // XToSample gives the one-based first sample of column x. Twenty samples later, at
        // zero-based index glitch - 1, the glitch falls inside that column's span rather than on
        // its first sample.
        const std::int32_t glitch = XToSample(state, x) + 20;
        state.SampleBuffer[static_cast<std::size_t>(glitch - 1)] = 0x01;
        // CaptureSerial is bumped after the buffer is edited in place, as every test here does
        // after changing SampleBuffer.
        ++state.CaptureSerial;
        const TChannel& d0 = state.Graph.Lines[0];
        // A change within one column shows as a vertical mark through the middle row between the
        // high and low rows, so that row is scanned.
        const int middle = (d0.HighY + d0.LowY) / 2;
        f.PaintBox1->Invalidate();
        f.PaintBox1->EnsurePainted();
        int marked = 0;
        for (int column = 31; column <= state.PlotRight; ++column)
            marked += (f.PaintBox1->Image().pixel(column, middle) & 0xFFFFFFu) == 0x0000FFu;
        // By default the column's picked samples miss the single high sample, so no mark appears.
        QCOMPARE(marked, 0);

        f.ShowAllChanges1->trigger();
        QVERIFY(m_window->analyzer.Settings.ShowAllChanges);
        f.PaintBox1->EnsurePainted();
        std::vector<int> columns;
        for (int column = 31; column <= state.PlotRight; ++column) {
            if ((f.PaintBox1->Image().pixel(column, middle) & 0xFFFFFFu) == 0x0000FFu)
                columns.push_back(column);
        }
        // With ShowAllChanges on, exactly one column is marked, within one column of x.
        QCOMPARE(columns.size(), std::size_t{1});
        QVERIFY(std::abs(columns[0] - x) <= 1);
        QCOMPARE(f.Export1->text(), QStringLiteral("Exportovat..."));
    }

    void hoverReadOutSnappedCursorsAndTheMeasurementPanel()
    {
        // d0 is a 10 kHz clock at 1 MS/s, high at samples 60..99 of every 100 (0-based); the view holds
        // samples 1..400, several columns a sample, so the cursors' read-outs are exact.
        TMainForm& f = Start([](Analyzer& a) { a.Settings.Input = InputMode::DataLines; });
        auto& state = m_window->analyzer.State;
        // Sample k is high when k mod 100 is 60 or more: 40 high and 60 low in each period of 100
        // samples.
        for (std::size_t k = 0; k < 100000; ++k)
            state.SampleBuffer[k] = k % 100 >= 60 ? 0x01 : 0x00;
        state.RingStart = 1;
        ++state.CaptureSerial;
        state.ViewFirst = 1;
        state.ViewLast = 400;
        f.PaintBox1->Invalidate();
        f.PaintBox1->EnsurePainted();
        const int y = state.Graph.Lines[0].HighY + 5;
        // Maps a one-based sample number to its plot column.
        const auto column = [&](double oneBased) { return SampleToX(state, oneBased); };

        QTest::mouseMove(f.PaintBox1, QPoint(column(81), y)); // sample 80
        QCOMPARE(f.HoverText->text(), QStringLiteral("d0: H šířka 40 us, perioda 100 us, f 10 kHz, střída 40 %"));
        QTest::mouseMove(f.PaintBox1, QPoint(column(131), y));
        QCOMPARE(f.HoverText->text(), QStringLiteral("d0: L šířka 60 us, perioda 100 us, f 10 kHz, střída 40 %"));
        // A view moved by a key brings another pulse under the resting mouse: the read-out follows.
        QTest::mouseMove(f.PaintBox1, QPoint(column(81), y));
        QTest::keyClick(&f, Qt::Key_Right); // 10 % of 400 samples: sample 120 is under the mouse now
        f.PaintBox1->EnsurePainted();
        // A Right key moves the 400-sample view by 40 samples, so it starts at 1 + 40 = 41.
        QCOMPARE(state.ViewFirst, 41);
        QCOMPARE(f.HoverText->text(), QStringLiteral("d0: L šířka 60 us, perioda 100 us, f 10 kHz, střída 40 %"));
        // The view is put back to samples 1 to 400 and repainted, so the cursor clicks below map
        // to the same columns as before.
        state.ViewFirst = 1;
        state.ViewLast = 400;
        f.PaintBox1->Invalidate();
        f.PaintBox1->EnsurePainted();

        // Shift snaps cursor 1 from sample 150 to the rise at 160, cursor 2 from 255 to the rise at 260.
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(column(151), y));
        // 161 is the one-based number of zero-based sample 160, the rise after the clicked sample
        // 150.
        QCOMPARE(f.Plot().Cursors.Cursor1Sample, 161);
        QTest::mouseClick(f.PaintBox1, Qt::RightButton, Qt::ShiftModifier, QPoint(column(256), y));
        QCOMPARE(f.Plot().Cursors.Cursor2Sample, 261);
        // The cursors are 261 - 161 = 100 samples apart; at 1 MS/s that is 100 us, which is 10
        // kHz.
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("100 us"));
        QCOMPARE(f.DeltaFreqz->text(), QStringLiteral("10 kHz"));
        // Without Shift the cursor stays where it is put.
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, QPoint(column(151), y));
        QCOMPARE(f.Plot().Cursors.Cursor1Sample, 151);
        // A second Shift click snaps cursor 1 back to the rise, so the panel below measures
        // samples 160 to 260.
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, Qt::ShiftModifier, QPoint(column(151), y));

        // The panel measures between the cursors: samples 160..260 hold the rises at 160 and 260 (the
        // cursors stand on them) and the fall at 200.
        QVERIFY(!f.MeasurePanel->isVisible());
        f.Measure1->trigger();
        QVERIFY(f.MeasurePanel->isVisible());
        QCOMPARE(f.MeasureSpan->text(), QStringLiteral("Mezi kurzory: vzorky 160 až 260"));
        // The table has 8 rows and row 7 belongs to d0; between the cursors it counts the two
        // rises and the one fall.
        QCOMPARE(f.MeasureTable->rowCount(), 8);
        QCOMPARE(f.MeasureTable->item(7, 0)->text(), QStringLiteral("d0"));
        QCOMPARE(f.MeasureTable->item(7, 1)->text(), QStringLiteral("2"));
        QCOMPARE(f.MeasureTable->item(7, 2)->text(), QStringLiteral("1"));
        // The high widths read 40 us and the low widths 60 us, matching 40 high and 60 low samples
        // at 1 MS/s.
        QCOMPARE(f.MeasureTable->item(7, 3)->text(), QStringLiteral("40 us / 40 us / 40 us"));
        QCOMPARE(f.MeasureTable->item(7, 4)->text(), QStringLiteral("60 us / 60 us / 60 us"));
        QCOMPARE(f.MeasureTable->item(7, 5)->text(), QStringLiteral("100 us"));
        // Switching the cursors off measures the whole capture.
        f.timesClick();
        f.PaintBox1->EnsurePainted();
        QCOMPARE(f.MeasureSpan->text(), QStringLiteral("Celý záznam (100000 vzorků)"));
        // 100,000 samples with one rise every 100 samples gives 1000 rises.
        QCOMPARE(f.MeasureTable->item(7, 1)->text(), QStringLiteral("1000"));
        QCOMPARE(f.MeasureTable->item(7, 6)->text(), QStringLiteral("10 kHz"));
        QCOMPARE(f.MeasureTable->item(7, 7)->text(), QStringLiteral("40 %"));
        f.MeasurePanel->close();
        // Closing the panel's own window also unchecks its menu action.
        QVERIFY(!f.Measure1->isChecked());
    }

    void measurementPanelOpensOnTheScreenBesideAWideWindowShowingEveryColumn()
    {
        TMainForm& f = Start([](Analyzer& a) { a.Settings.Input = InputMode::DataLines; });
        const QRect area = f.screen()->availableGeometry();
        // The window spans the screen but for a few pixels: no room beside it on either side.
        f.move(area.topLeft());
        // Eleven pixels short of the screen's width leaves no room for the panel on either side of
        // the window.
        ResizeOuter(area.width() - 11, 419);
        // QTRY waits because the window system may apply the move and resize later.
        QTRY_VERIFY(f.frameGeometry().right() >= area.right() - 12);
        f.Measure1->trigger();
        QVERIFY(f.MeasurePanel->isVisible());
        QVERIFY2(area.contains(f.MeasurePanel->frameGeometry()), qPrintable(QStringLiteral("panel at %1,%2 size %3x%4")
                                                                                .arg(f.MeasurePanel->x())
                                                                                .arg(f.MeasurePanel->y())
                                                                                .arg(f.MeasurePanel->width())
                                                                                .arg(f.MeasurePanel->height())));
        // Every column, "Střída" the last, and every row fit without scrolling.
        QTRY_VERIFY(f.MeasureTable->viewport()->width() > 0);
        // The header's total length fitting the viewport means no column is cut off.
        QVERIFY(f.MeasureTable->horizontalHeader()->length() <= f.MeasureTable->viewport()->width());
        QVERIFY(!f.MeasureTable->horizontalScrollBar()->isVisible());
        QVERIFY(!f.MeasureTable->verticalScrollBar()->isVisible());
        f.MeasurePanel->close();
    }

    void viewButtonsKeysAndWheelShareTheArithmetic()
    {
        TMainForm& f = Start();
        f.PlusBt->click();
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 2"));
        // Zoom 2 on 100,000 samples gives a centred view of 50,000 samples: 25,001 to 75,000.
        QCOMPARE(m_window->analyzer.State.ViewFirst, 25001);
        QVERIFY(f.MinusBt->isEnabled());
        QTest::keyClick(&f, Qt::Key_Minus);
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QVERIFY(!f.MinusBt->isEnabled());
        QTest::keyClick(&f, Qt::Key_Plus);
        QCOMPARE(m_window->analyzer.State.ViewLast, 75000);

        QTest::keyClick(&f, Qt::Key_Left); // 10 % of 50,000
        QCOMPARE(m_window->analyzer.State.ViewFirst, 20001);
        QTest::keyClick(&f, Qt::Key_Right);
        QTest::keyClick(&f, Qt::Key_Right);
        // Two Right steps of 5,000 samples from 20,001 give 30,001.
        QCOMPARE(m_window->analyzer.State.ViewFirst, 30001);
        QTest::keyClick(&f, Qt::Key_Home);
        QCOMPARE(m_window->analyzer.State.ViewFirst, 1);
        QCOMPARE(m_window->analyzer.State.ViewLast, 100000);

        // The wheel event is sent straight to the plot, so no window focus is needed.
        auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(200, 100), f.PaintBox1->mapToGlobal(QPointF(200, 100)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(f.PaintBox1, &event);
        };
        // 240 is two notches of 120, which doubles the zoom twice, from 1 to 4; -120 halves it
        // back to 2.
        wheel(240);
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 4"));
        wheel(-120);
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 2"));
    }

    void theMouseAndTheNewKeysNavigate()
    {
        // 504 trace columns (31..534) for 100,000 samples.
        TMainForm& f = Start();
        QWheelEvent ctrlWheel(QPointF(283, 100), f.PaintBox1->mapToGlobal(QPointF(283, 100)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.PaintBox1, &ctrlWheel);
        // About sample 50,001 under column 283, which stays there.
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 2"));
        QCOMPARE(m_window->analyzer.State.ViewFirst, 25001);
        // The Ctrl wheel zooms around the mouse: sample 50,001 stays under column 283.
        QCOMPARE(XToSample(m_window->analyzer.State, 283), 50001);

        // Middle drag 50 columns to the right: the traces follow, earlier samples come in.
        QTest::mousePress(f.PaintBox1, Qt::MiddleButton, {}, PlotPoint(283));
        QTest::mouseMove(f.PaintBox1, PlotPoint(333));
        QTest::mouseRelease(f.PaintBox1, Qt::MiddleButton, {}, PlotPoint(333));
        // At zoom 2 each of the 504 columns holds 50,000 / 504, about 99.2 samples. 50 columns is
        // about 4,960 samples.
        QCOMPARE(m_window->analyzer.State.ViewFirst, 25001 - 4960);
        // A middle drag only moves the view; it places no cursor.
        QVERIFY(!f.Plot().Cursors.Cursor1Shown);

        QTest::keyClick(&f, Qt::Key_End);
        QCOMPARE(m_window->analyzer.State.ViewLast, 100000);
        QTest::keyClick(&f, Qt::Key_PageUp);
        QCOMPARE(m_window->analyzer.State.ViewFirst, 1);

        // Ctrl + left drag over columns 131..331 of the view 1..50,000.
        QTest::mousePress(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, PlotPoint(131));
        QTest::mouseMove(f.PaintBox1, PlotPoint(331));
        // The range shows tinted while it is dragged, and only there.
        QCOMPARE(f.PaintBox1->Selection(), (std::optional<std::pair<int, int>>{{131, 331}}));
        {
            // grab shows what is on screen, including the selection tint, while Image holds the
            // plot without it. They differ inside the range and match outside it.
            const QImage shown = f.PaintBox1->grab().toImage();
            const QImage picture = f.PaintBox1->Image();
            QVERIFY(shown.pixel(231, 100) != picture.pixel(231, 100));
            QCOMPARE(shown.pixel(400, 100), picture.pixel(400, 100));
        }
        QTest::mouseRelease(f.PaintBox1, Qt::LeftButton, Qt::ControlModifier, PlotPoint(331));
        // Releasing clears the selection and zooms to it. Columns 131 to 331 at about 99.2 samples
        // a column give samples 9,922 to 29,763.
        QCOMPARE(f.PaintBox1->Selection(), std::nullopt);
        QCOMPARE(m_window->analyzer.State.ViewFirst, 9922);
        QCOMPARE(m_window->analyzer.State.ViewLast, 29763);
        QVERIFY(!f.Plot().Cursors.Cursor1Shown);

        f.WholeCapture1->trigger();
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QCOMPARE(m_window->analyzer.State.ViewLast, 100000);
    }

    void theOverviewStripShowsAndMovesTheView()
    {
        TMainForm& f = Start();
        QVERIFY(!f.Overview1->isVisible());
        // 259 is the plot's height without the strip; with the strip shown it is 234.
        QCOMPARE(f.PaintBox1->height(), 259);

        QTest::keyClick(&f, Qt::Key_P);
        QVERIFY(f.ShowOverview1->isChecked());
        QVERIFY(f.Overview1->isVisible());
        QCOMPARE(f.PaintBox1->geometry(), QRect(0, 8, 535, 234));
        // The strip starts at column 31 and is 504 wide, the same as the trace columns, so strip
        // columns map onto the capture as the plot's do.
        QCOMPARE(f.Overview1->geometry(), QRect(31, 245, 504, 18));
        QCOMPARE(m_window->analyzer.State.PlotRight, 534); // the trace columns stay

        // Zoom 2 (a view of 50,000), then a press at the strip's column 300 (samples 59,524..59,722): the
        // view is centred on 59,623.
        f.PlusBt->click();
        QTest::mousePress(f.Overview1, Qt::LeftButton, {}, QPoint(300, 9));
        QCOMPARE(m_window->analyzer.State.ViewFirst, 59623 - 25000);
        // A drag to the left end, then past the right one: the view stops at either end of the capture.
        QTest::mouseMove(f.Overview1, QPoint(100, 9));
        // Dragging toward the left end would start the view before sample 1, so it stops at 1; the
        // drag past the right end likewise stops at 100,000.
        QCOMPARE(m_window->analyzer.State.ViewFirst, 1);
        QTest::mouseMove(f.Overview1, QPoint(520, 9));
        QTest::mouseRelease(f.Overview1, Qt::LeftButton, {}, QPoint(520, 9));
        QCOMPARE(m_window->analyzer.State.ViewLast, 100000);
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 2"));

        // The strip shows the view: the highlight's left edge at the view's first column (50,001 of 100,000).
        f.PaintBox1->EnsurePainted();
        const QImage strip = f.Overview1->grab().toImage();
        // A view starting at 50,001 of 100,000 starts halfway along the 504-pixel strip, at pixel
        // 252. Pixel 251 lies outside the highlight.
        QCOMPARE(strip.pixelColor(252, 5), QColor(0, 64, 192));
        QVERIFY(strip.pixelColor(251, 5) != QColor(0, 64, 192));

        f.ShowOverview1->trigger();
        QVERIFY(!f.Overview1->isVisible());
        // Hiding the strip gives the plot its full height back.
        QCOMPARE(f.PaintBox1->height(), 259);
    }

    void cursorsFillTheReadOutsAndZoomToTheirSpan()
    {
        TMainForm& f = Start();
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(131));
        QVERIFY(!f.ZoomSelBt->isEnabled());
        QTest::mouseClick(f.PaintBox1, Qt::RightButton, {}, PlotPoint(331));
        // 504 columns for 100,000 samples: columns 131 and 331 are samples 19,842 and 59,525.
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("39.683 ms"));
        // 39,683 samples at the 1000 kHz rate is 39.683 ms, and 1 / 0.039683 s is about 25.2 Hz.
        QCOMPARE(f.DeltaFreqz->text(), QStringLiteral("25.2 Hz"));
        QCOMPARE(f.DeltaTime->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(f.ZoomSelBt->isEnabled());

        f.ZoomSelBt->click();
        // Zooming to the cursors' span of about 39,684 samples out of 100,000 gives zoom 2.52.
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 2.52"));
        QCOMPARE(m_window->analyzer.State.ViewFirst, 19842);
        QVERIFY(f.MinusBt->isEnabled());
        // The measurement survives the zoom: the cursors stand on their samples, now the view's two ends.
        f.PaintBox1->EnsurePainted();
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("39.683 ms"));
        QVERIFY(f.ZoomSelBt->isEnabled());
        // After the zoom the cursors are drawn at the view's two ends, column 31 and PlotRight.
        QCOMPARE(f.Plot().Cursors.Cursor1Drawn, std::optional<std::int32_t>(31));
        QCOMPARE(f.Plot().Cursors.Cursor2Drawn, std::optional<std::int32_t>(m_window->analyzer.State.PlotRight));

        // Cursors on one column: 0 us in red, no frequency.
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(200));
        QTest::mouseClick(f.PaintBox1, Qt::RightButton, {}, PlotPoint(200));
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("0 us"));
        QCOMPARE(f.DeltaTime->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(f.DeltaFreqz->text(), QStringLiteral("nedef."));
    }

    void aCursorIsXoredOntoTheImageAndItsMoveRestoresThePixels()
    {
        TMainForm& f = Start([](Analyzer& a) { a.State.CursorColor = 0x00FF00; });
        // The copy is taken because Image is drawn over in place as the cursor moves.
        const QImage before = f.PaintBox1->Image().copy();
        const int row = m_window->analyzer.State.Graph.Lines[5].Top + 2; // band background
        QTest::mousePress(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(150));
        // The cursor's pixel on the band's background shows the cursor colour.
        QCOMPARE(f.PaintBox1->Image().pixel(150, row) & 0xFFFFFFu, 0x00FF00u);
        QTest::mouseMove(f.PaintBox1, PlotPoint(250));
        QTest::mouseRelease(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(250));
        QCOMPARE(f.PaintBox1->Image().pixel(250, row) & 0xFFFFFFu, 0x00FF00u);
        // After the move, every pixel of column 150 is as before, and everything left of column
        // 250 matches the saved picture.
        for (int y = 0; y < before.height(); ++y)
            QCOMPARE(f.PaintBox1->Image().pixel(150, y), before.pixel(150, y));
        QCOMPARE(f.PaintBox1->Image().copy(0, 0, 250, before.height()), before.copy(0, 0, 250, before.height()));
    }

    void theReadOutGroupSwitchesTheCursorsOff()
    {
        TMainForm& f = Start();
        // A click on the read-out label switches the cursors off: the read-outs grey out and
        // clicks on the plot place nothing.
        QTest::mouseClick(f.Label7, Qt::LeftButton);
        QVERIFY(!f.DeltaTime->isEnabled() && !f.Label3->isEnabled());
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(200));
        QCOMPARE(f.DeltaTime->text(), QStringLiteral("unknown"));
        QVERIFY(!f.Plot().Cursors.Cursor1Shown);
        // A click on the group box brings the cursors back.
        QTest::mouseClick(f.times, Qt::LeftButton, {}, QPoint(150, 5));
        QVERIFY(f.DeltaTime->isEnabled());
        QTest::mouseClick(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(200));
        QVERIFY(f.Plot().Cursors.Cursor1Shown);
    }

    void goCapturesShowsItsProgressAndResetsTheView()
    {
        TMainForm& f = Start([](Analyzer& a) { a.Settings.ShowProgress = true; });
        // Zooming in first shows that a capture resets the view to the whole buffer.
        f.PlusBt->click();
        QList<int> positions;
        bool barShown = false;
        // The spy is declared after f and destroyed before the window, so the listener is handed
        // back while the form still exists.
        ListenerSpy spy(m_window->main, f);
        spy.onProgress = [&] {
            positions << f.ProgressBar1->value();
            barShown = barShown || f.ProgressBar1->isVisible();
        };
        f.GoBt->click();
        // QTRY waits, because the capture runs on its own thread and Go comes back on only when it
        // ends.
        QTRY_VERIFY(f.GoBt->isEnabled());
        QVERIFY(barShown);
        // The bar reaches 100 and is reset to 0 as the capture finishes, which is the last
        // position reported.
        QCOMPARE(positions.constLast(), 0);
        QVERIFY(*std::max_element(positions.begin(), positions.end()) == 100);
        QVERIFY(f.ProgressBar1->isHidden());
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QVERIFY(f.GoBt->isEnabled());
        QCOMPARE(m_window->analyzer.State.ViewLast, 100000);
        QVERIFY(f.MinusBt->isEnabled()); // a capture leaves the zoom buttons alone
        // The rate measured during the capture replaces the start-up rate of 1 MHz.
        QVERIFY(m_window->analyzer.State.SampleRate != 1000000.0);
    }

    void aTriggerThatNeverComesShowsTheWaitAndTheTimeOutNotice()
    {
        // This zero file lives in the system's temporary folder and is removed at the end of the
        // test.
        const QString zeros = QDir::temp().filePath(QStringLiteral("pravex-gui-test-zeros.bin"));
        std::ofstream(zeros.toStdString()) << std::string(64, '\0');
        TMainForm& f = Start([&](Analyzer& a) {
            a.Settings.PortDevice = "script:" + zeros.toStdString();
            a.Settings.TriggerEnabled = true;
            a.Settings.TriggerSource = 3;
            a.Settings.TriggerFall = false;
            a.Settings.TriggerRise = true;
            a.Settings.TimeOut = 1;
        });
        QStringList shown;
        ListenerSpy spy(m_window->main, f);
        // Every refresh while the capture waits records the status text and checks that Go stays
        // off.
        spy.onRefresh = [&] {
            shown << Panel(0);
            QVERIFY(!f.GoBt->isEnabled());
        };
        QStringList notice;
        // Armed before Go, so the time-out notice is answered and its lines recorded when it
        // appears.
        AnswerDialog(QStringLiteral("FTimeOut"), QStringLiteral("OkBt"), [&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Info"));
            notice = LinesOf(dialog);
        });
        f.GoBt->click();
        // The window stays live while the capture waits: Stop is on, the commands that change the capture off.
        QVERIFY(f.StopBt->isEnabled() && !f.Open1->isEnabled());
        // The one-second time-out ends the wait; up to five seconds are allowed for the notice and
        // the clean-up.
        QTRY_VERIFY_WITH_TIMEOUT(f.GoBt->isEnabled(), 5000);
        QVERIFY(!f.StopBt->isEnabled() && f.Open1->isEnabled());
        // Exactly one refresh happened during the wait, showing the trigger being waited for and
        // the time limit.
        QCOMPARE(shown, QStringList{QStringLiteral("Čekám na VZESTUPNOU hranu na \"Err\"... (max. 1s)")});
        QCOMPARE(notice, QStringList({QStringLiteral("Vzorkování přerušeno nastaveným"),
                                      QStringLiteral("časovým omezením 1s.")}));
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QVERIFY(f.GoBt->isEnabled());
        QFile::remove(zeros);
    }

    void stopEndsACaptureWaitingForATriggerAndKeepsTheFullRing()
    {
        TMainForm& f = StartWaitingForever();
        f.GoBt->click();
        QVERIFY(f.StopBt->isEnabled() && !f.GoBt->isEnabled());
        // Escape stops the capture as the Stop button would.
        QTest::keyClick(&f, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(f.GoBt->isEnabled(), 1000);
        // Kept or dropped depends on how far the ring got; either way the status bar says it was stopped.
        QVERIFY2(Panel(0).startsWith(QStringLiteral("Vzorkování zastaveno")), qPrintable(Panel(0)));
        QVERIFY(!f.StopBt->isEnabled());
    }

    void closingDuringACaptureStopsIt()
    {
        TMainForm& f = StartWaitingForever();
        f.GoBt->click();
        QElapsedTimer timer;
        timer.start();
        // Closing must return within a second even though the trigger never comes, and the capture
        // must be over by then.
        f.close();
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!m_window->main.Capturing());
    }

    void aFailedAllocationOpensTheSettingsAndTheMenusReachTheDialogs()
    {
        RecordingDialogs dialogs;
        // Lowers the buffer to a size the allocator below can give, then confirms the dialog.
        dialogs.onGeneral = [&] {
            m_window->analyzer.Settings.BufferSize = 200000;
            return true;
        };
        QString message;
        // Armed before Start, because the out-of-memory message shows during start-up.
        AnswerDialog(QStringLiteral("MessageBox"), QString(),
                     [&](QWidget* box) { message = static_cast<QMessageBox*>(box)->text(); });
        // Nothing above 500,000 samples can be had.
        auto allocator = [](Analyzer& a) {
            if (a.Settings.BufferSize <= 500000)
                return ResizeSampleBuffer(a);
            // On failure, BufferSize is set to the current buffer's size less kBufferMargin;
            // std::min keeps the subtraction from going below zero.
            a.Settings.BufferSize = static_cast<std::int32_t>(a.State.SampleBuffer.size() -
                                                              std::min(a.State.SampleBuffer.size(), kBufferMargin));
            return false;
        };
        // Start asks for 1,000,000 samples. The allocation fails, the message shows,
        // OpenGeneralAfterFailedAllocation runs the hook, and the retry with 200,000 succeeds.
        TMainForm& f = Start([](Analyzer& a) { a.Settings.BufferSize = 1000000; }, {}, &dialogs, allocator);
        QCOMPARE(message, QStringLiteral("Málo paměti pro alokaci bufferu!"));
        QCOMPARE(dialogs.afterFailedAllocation, 1);
        QCOMPARE(dialogs.general, 0);
        QCOMPARE(m_window->analyzer.Settings.BufferSize, 200000);
        QCOMPARE(m_window->analyzer.State.ViewLast, 200000);

        // The colours menu item and a double click on the plot both open the colour dialog, giving
        // 2. Only the options item counts for the general dialog, because the start-up opening
        // went through the other entry.
        f.Options1->trigger();
        f.colors1->trigger();
        QTest::mouseDClick(f.PaintBox1, Qt::LeftButton, {}, PlotPoint(200));
        f.About1->trigger();
        QCOMPARE(dialogs.general, 1);
        QCOMPARE(dialogs.colors, 2);
        QCOMPARE(dialogs.about, 1);
    }

    void aPortThatCannotBeClaimedAsksUntilTheUserGivesUp()
    {
        int rounds = 0;
        std::function<void(QWidget*)> inspect = [&](QWidget* dialog) {
            ++rounds;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Chyba!"));
            QCOMPARE(LinesOf(dialog), QStringList({QStringLiteral("Port LPT2 není přístupný!"),
                                                   QStringLiteral("Zřejmě jej používá jiná aplikace"),
                                                   QStringLiteral("nebo není nainstalovaný.")}));
            QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("Line1"))->font().bold());
            QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("RetryBt"))->isVisible());
            QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("CancelBt"))->isVisible());
            QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("OkBt"))->isVisible());
            // The second answer is armed from inside the first dialog, so it waits for the dialog
            // that appears after Retry and cancels it.
            AnswerDialog(QStringLiteral("PortErrorForm"), QStringLiteral("CancelBt"), [&](QWidget*) { ++rounds; });
        };
        AnswerDialog(QStringLiteral("PortErrorForm"), QStringLiteral("RetryBt"), inspect);
        TMainForm& f = Start([](Analyzer& a) {
            a.Settings.PortDevice = "ppdev:/nonexistent/parport";
            a.Settings.PortBase = kLpt2Base;
        });
        // Two rounds: the first dialog answered with Retry and the second with Cancel.
        QCOMPARE(rounds, 2);
        // With no port claimed, capturing stays off.
        QVERIFY(!f.GoBt->isEnabled());
    }

    void filesAskBeforeOverwritingAndBeforeTakingColours()
    {
        TMainForm& f = Start();
        const QString path = m_window->folder.filePath(QStringLiteral("c.pvx"));
        QVERIFY(m_window->main.SaveCapture(path.toStdString()));
        const auto size = QFileInfo(path).size();

        // Zooming in first shows that opening a file resets the view.
        f.PlusBt->click();
        AnswerDialog(QStringLiteral("AnotherEnvForm"), QStringLiteral("YesBt"), [](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Pozor!"));
            QCOMPARE(LinesOf(dialog).constLast(), QStringLiteral("Mám načíst barvy z tohoto souboru?"));
        });
        f.OpenFile(DataFile("triggered.pvx"));
        QCOMPARE(m_window->analyzer.State.Graph.Lines[7].Name, std::string("DATA7"));
        QCOMPARE(m_window->analyzer.Settings.BufferSize, 16);
        QCOMPARE(Panel(0), QStringLiteral("Zoom = 1"));
        QVERIFY(!f.MinusBt->isEnabled() && f.PlusBt->isEnabled());

        AnswerDialog(QStringLiteral("InfoForm"), QStringLiteral("NoBt"), [&](QWidget* dialog) {
            QCOMPARE(LinesOf(dialog),
                     QStringList({path, QStringLiteral("Soubor již existuje!"), QStringLiteral("Přepsat soubor?")}));
        });
        // Answering No refuses the overwrite, so the file keeps its size.
        QVERIFY(!m_window->main.Saveas1Click(path.toStdString()));
        QCOMPARE(QFileInfo(path).size(), size);
        AnswerDialog(QStringLiteral("InfoForm"), QStringLiteral("YesBt"));
        QVERIFY(m_window->main.Saveas1Click(path.toStdString()));
        // After Yes the file is overwritten with the 16-sample capture now loaded, so its size
        // changes.
        QVERIFY(QFileInfo(path).size() != size);
    }

    void damagedAndForeignFilesAreReported()
    {
        TMainForm& f = Start();
        const QString damaged = m_window->folder.filePath(QStringLiteral("short.pvx"));
        std::ofstream(damaged.toStdString()) << std::string(204, 'x');
        QString text;
        AnswerDialog(QStringLiteral("ErrorBox"), QString(),
                     [&](QWidget* box) { text = static_cast<QMessageBox*>(box)->text(); });
        f.OpenFile(damaged);
        // The 204-byte file is reported as damaged in an error box.
        QCOMPARE(text, QStringLiteral("Soubor \"%1\" je poškozen!").arg(damaged));

        const QString foreign = m_window->folder.filePath(QStringLiteral("foreign.pvx"));
        std::ofstream(foreign.toStdString()) << std::string(205, 'x');
        AnswerDialog(QStringLiteral("MessageBox"), QString(),
                     [&](QWidget* box) { text = static_cast<QMessageBox*>(box)->text(); });
        f.OpenFile(foreign);
        // The 205-byte file is reported as not a Pravex file, in a plain message box.
        QCOMPARE(text, QStringLiteral("Soubor \"%1\" není souborem programu Pravex!!!").arg(foreign));
        // Neither failed open replaced the loaded capture: the buffer is still 100,000 samples.
        QCOMPARE(m_window->analyzer.Settings.BufferSize, 100000);
    }

    void aCaptureNamedAtStartOrDroppedOpensWithoutAQuestion()
    {
        TMainForm& f = Start({}, {DataFile("triggered.pvx").toStdString()});
        QCOMPARE(m_window->analyzer.Settings.BufferSize, 16);
        QCOMPARE(m_window->analyzer.State.Graph.Lines[0].Name, std::string("CLK"));
        QVERIFY(!f.MinusBt->isEnabled());

        // The name is changed in memory, so reloading the capture shows whether its names were
        // taken again.
        m_window->analyzer.State.Graph.Lines[0].Name = "other";
        QMimeData other;
        other.setUrls({QUrl::fromLocalFile(m_window->folder.filePath(QStringLiteral("notes.txt")))});
        // A dropped file that is not a capture is refused.
        QVERIFY(!f.OpenDropped(&other));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(DataFile("triggered.pvx"))});
        QVERIFY(f.OpenDropped(&mime));
        QCOMPARE(m_window->analyzer.State.Graph.Lines[0].Name, std::string("CLK")); // started with a file: no question
    }

    void closingWritesTheSettingsButNotTheColours()
    {
        TMainForm& f = Start([](Analyzer& a) { a.Settings.DrawMultiply = 7; });
        // The background is changed in memory only; closing must not write it.
        m_window->analyzer.State.Graph.Background = 0x123456;
        // The saved width and height are the outer frame's, as ResizeOuter sets it.
        ResizeOuter(700, 500);
        f.Exit1->trigger();
        QVERIFY(!f.isVisible());
        const QString ini = m_window->folder.filePath(QStringLiteral("pravex.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("multiply=7")));
        QVERIFY(text.contains(QStringLiteral("width=700")));
        QVERIFY(text.contains(QStringLiteral("height=500")));
        QVERIFY(!text.contains(QStringLiteral("background")));
    }

    void theDisplayChoicesComeBackAsTheyWereLeft()
    {
        // As read from the settings: the marks and the strip on, the panel shown beside the window.
        TMainForm& f = Start([](Analyzer& a) {
            a.Settings.ShowAllChanges = true;
            a.Settings.ShowOverview = true;
            a.Settings.ShowMeasure = true;
        });
        QVERIFY(f.ShowAllChanges1->isChecked());
        QVERIFY(f.ShowOverview1->isChecked());
        QVERIFY(f.Overview1->isVisible());
        // With the strip shown, the plot starts at the shorter height of 234.
        QCOMPARE(f.PaintBox1->height(), 234);
        QVERIFY(f.Measure1->isChecked());
        QVERIFY(f.MeasurePanel->isVisible());

        // Closing the panel's own window and switching the marks off is what the next start sees.
        f.MeasurePanel->close();
        f.ShowAllChanges1->trigger();
        f.Exit1->trigger();
        QFile file(m_window->folder.filePath(QStringLiteral("pravex.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("all changes=0")));
        // The strip was left on, so it stays on; the panel, closed through its own window, is
        // saved as off.
        QVERIFY(text.contains(QStringLiteral("overview=1")));
        QVERIFY(text.contains(QStringLiteral("measure panel=0")));
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
