#include "RecordingPrompts.h"
#include <qtgui/QtCanvas.h>
#include <rastrel/FormatSampleTime.h>
#include <rastrel/TfrmMain.h>
#include <rastrel/TraceView.h>
#include <testing/TempDir.h>

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <random>

namespace {

// 2000 quiet samples on every line, then a counting pattern: the trigger on channel 1 fires at
// the first odd byte, and the capture starts with the read after it.
std::vector<std::uint8_t> Script()
{
    std::vector<std::uint8_t> bytes(2000, 0);
    for (int i = 0; i < 40000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i + 1));
    }
    return bytes;
}

portio::AnyPort ClaimedScript()
{
    portio::AnyPort port{portio::ScriptedPort(Script())};
    portio::ClaimPort(port);
    return port;
}

} // namespace

class TfrmMainTest : public QObject
{
    Q_OBJECT

private slots:
    void sampleDisablesItselfWhileSampling();
    void settingsGroupShowsAndHidesWithFullRepaint();
    void loadRepaintsInFullEvenWhenCancelled();
    void failedSaveNamesTheFile();
    void colourPanelsKeepTheirColourOnCancel();
    void zoomAndMarksRedrawIncrementally();
    void releasesOverControlsSetNoMark();
    void aboutPictureClickedAwayStillLeadsToMeasurement();
    void escapeCancelsAHangingCaptureAndTheWindowStaysUsable();
    void closingStopsAHangingCapture();
    void partialRepaintAfterScrollToTheEndKeepsTheStartLabel();
    void canvasMergesDenseEdgesWithoutChangingPixels();
    void canvasLinesLeaveOutTheirEndPoint();
};

void TfrmMainTest::sampleDisablesItselfWhileSampling()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sample = window.findChild<QPushButton*>(QStringLiteral("cmdSample"));
    QVERIFY(sample);

    QList<QPair<QString, bool>> seen;
    connect(&window, &TfrmMain::sampleButtonChanged, this, [&] { seen.append({sample->text(), sample->isEnabled()}); });
    QSignalSpy painted(&window, &TfrmMain::traceAreaPainted);
    QTest::mouseClick(sample, Qt::LeftButton);

    const QList<QPair<QString, bool>> expected = {{QStringLiteral("Sampling"), false},
                                                  {QStringLiteral("Sample"), true}};
    QTRY_COMPARE(seen, expected);
    // Quiet phase of 1000 checks over the zeros, trigger at script byte 2000, capture from 2001.
    const std::vector<std::uint8_t> script = Script();
    QCOMPARE(window.state().TraceBuffer[0], script[2001]);
    QCOMPARE(window.state().TraceBuffer[rastrel::TraceSize - 1], script[2001 + rastrel::TraceSize - 1]);
    QVERIFY(!painted.isEmpty());
    QCOMPARE(painted.first().at(0).toBool(), true);
}

void TfrmMainTest::settingsGroupShowsAndHidesWithFullRepaint()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* group = window.findChild<QGroupBox*>(QStringLiteral("gbSampleSettings"));
    QVERIFY(group);
    QVERIFY(!group->isVisible());

    window.findChild<QAction*>(QStringLiteral("Settings1"))->trigger();
    QVERIFY(group->isVisible());

    // The fields are read by "Sample" whether shown or not: an edited rate becomes samplePeriod.
    auto* rate = window.findChild<QLineEdit*>(QStringLiteral("txtRate"));
    rate->clear();
    QTest::keyClicks(rate, QStringLiteral("7"));
    auto* port = window.findChild<QLineEdit*>(QStringLiteral("txtInputPort"));
    port->clear();
    QTest::keyClicks(port, QStringLiteral("27"));
    QCOMPARE(window.state().inputPort, std::uint16_t{0x27});
    QTest::keyClicks(port, QStringLiteral("8"));
    QCOMPARE(window.state().inputPort, std::uint16_t{0x278});

    QSignalSpy painted(&window, &TfrmMain::traceAreaPainted);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSampleSettingsOK")), Qt::LeftButton);
    QVERIFY(!group->isVisible());
    QVERIFY(!painted.isEmpty());
    QCOMPARE(painted.first().at(0).toBool(), true);

    // A capture reads the address typed: nothing answers at 500, so every sample is FF.
    port->clear();
    QTest::keyClicks(port, QStringLiteral("500"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSample")), Qt::LeftButton);
    QCOMPARE(window.state().samplePeriod, 7);
    QTRY_VERIFY(!window.capturing());
    QCOMPARE(window.state().TraceBuffer[0], std::uint8_t{0xFF});
    QCOMPARE(window.state().TraceBuffer[rastrel::TraceSize - 1], std::uint8_t{0xFF});
}

void TfrmMainTest::loadRepaintsInFullEvenWhenCancelled()
{
    const testsupport::TempDir dir("rastrel-gui");
    RecordingPrompts dialogs;
    dialogs.openAnswer = dir.Write("high.rsq", std::string(rastrel::TraceSize, '\xFF')).string();
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy painted(&window, &TfrmMain::traceAreaPainted);
    window.findChild<QAction*>(QStringLiteral("Load1"))->trigger();
    QCOMPARE(window.state().TraceBuffer[12345], std::uint8_t{0xFF});
    QVERIFY(!painted.isEmpty());
    QCOMPARE(painted.last().at(0).toBool(), true);

    // What was painted shows the loaded samples: lane 1 (bit 0) drawn at its high level in lime.
    const QImage image = window.findChild<QWidget*>(QStringLiteral("surface"))->grab().toImage();
    const int H = window.frameGeometry().height();
    const int L = (H - 190) / 8;
    const int highY = L + 10 - L / 10 - (L - 2 * (L / 10));
    QCOMPARE(image.pixelColor(300, highY), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(image.pixelColor(300, L + 10 - L / 10), QColor(Qt::black));

    painted.clear();
    dialogs.openAnswer.clear();
    window.findChild<QAction*>(QStringLiteral("Load1"))->trigger();
    QVERIFY(!painted.isEmpty());
    QVERIFY(dialogs.errors.empty());

    dialogs.openAnswer = dir.File("missing.rsq");
    window.findChild<QAction*>(QStringLiteral("Load1"))->trigger();
    QCOMPARE(dialogs.errors.size(), std::size_t{1});
    QVERIFY(dialogs.errors.front().find("missing.rsq") != std::string::npos);
}

void TfrmMainTest::failedSaveNamesTheFile()
{
    const testsupport::TempDir dir("rastrel-gui");
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    dialogs.saveAnswer = dir.File("capture.rsq");
    window.findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    QCOMPARE(QFileInfo(QString::fromStdString(dialogs.saveAnswer)).size(), qint64{rastrel::TraceSize});
    QVERIFY(dialogs.errors.empty());

    dialogs.saveAnswer = dir.File("gone/capture.rsq");
    window.findChild<QAction*>(QStringLiteral("Save1"))->trigger();
    QCOMPARE(dialogs.errors.size(), std::size_t{1});
    QVERIFY(dialogs.errors.front().find("gone/capture.rsq") != std::string::npos);
}

void TfrmMainTest::colourPanelsKeepTheirColourOnCancel()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAction*>(QStringLiteral("Settings1"))->trigger();
    auto* foreground = window.findChild<QFrame*>(QStringLiteral("pnlForegroundColor"));
    auto* background = window.findChild<QFrame*>(QStringLiteral("pnlBackgroundColor"));

    dialogs.colorAnswers = {canvas::Rgb{0xFFFF00}, std::nullopt};
    QTest::mouseClick(foreground, Qt::LeftButton);
    QCOMPARE(foreground->palette().color(QPalette::Window), QColor(Qt::yellow));
    QTest::mouseClick(background, Qt::LeftButton);
    QCOMPARE(background->palette().color(QPalette::Window), QColor(Qt::black));
    // The shared dialog opens with its own last choice, not with the panel's colour.
    const std::vector<canvas::Rgb> initials = {canvas::ColorBlack, 0xFFFF00};
    QVERIFY(dialogs.colorInitials == initials);
}

void TfrmMainTest::zoomAndMarksRedrawIncrementally()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy painted(&window, &TfrmMain::traceAreaPainted);

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdZoomOUT")), Qt::LeftButton);
    QTRY_COMPARE(window.view().drawnLength, 200);
    QVERIFY(painted.contains(QVariantList{false}));
    const auto& state = window.state();
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblNumSamples"))->text(),
             QString::fromStdString(rastrel::FormatSampleTime(200, state.readTimeUs, state.samplePeriod)));

    // A release right of the separator sets mark1 and redraws it.
    auto* surface = window.findChild<QWidget*>(QStringLiteral("surface"));
    const int W = window.frameGeometry().width();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60 + (W - 80) / 2, 300)); // half-way: sample 100
    QCOMPARE(window.view().mark1, 100);
    QTRY_COMPARE(window.view().drawnMark1, 100);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblMark1"))->text(),
             QString::fromStdString(rastrel::FormatSampleTime(100, state.readTimeUs, state.samplePeriod)));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblMark2"))->text(),
             QString::fromStdString(rastrel::FormatSampleTime(-1, state.readTimeUs, state.samplePeriod)));
}

void TfrmMainTest::releasesOverControlsSetNoMark()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAction*>(QStringLiteral("Settings1"))->trigger();

    // Only the window's own surface sets marks: a release over a group's empty part, a label, the
    // about picture (right button) or a colour panel (right button) is not one over the surface.
    const QList<QPair<QString, Qt::MouseButton>> targets = {
        {QStringLiteral("gbDisplay"), Qt::LeftButton},           {QStringLiteral("lblFirst"), Qt::RightButton},
        {QStringLiteral("imgAuthor"), Qt::RightButton},          {QStringLiteral("gbSampleSettings"), Qt::LeftButton},
        {QStringLiteral("pnlForegroundColor"), Qt::RightButton},
    };
    for (const auto& [name, button] : targets) {
        auto* widget = window.findChild<QWidget*>(name);
        QVERIFY2(widget && widget->isVisible(), qPrintable(name));
        QTest::mouseClick(widget, button, {}, QPoint(widget->width() - 3, widget->height() - 3));
        QVERIFY2(window.view().mark1 == -1 && window.view().mark2 == -1, qPrintable(name));
    }
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblMark1"))->text(), QStringLiteral("0"));
}

void TfrmMainTest::aboutPictureClickedAwayStillLeadsToMeasurement()
{
    RecordingPrompts dialogs;
    double now = 1000.0;
    // Every reading is 2.5 s after the previous one: a measurement gives 2.5 us per read.
    const rastrel::WallClock clock = [&now] { return now += 2.5 / 86400.0; };
    // No events are handled before the click, so the short picture time cannot run out first.
    TfrmMain window(ClaimedScript(), dialogs, clock, std::chrono::milliseconds(100));
    window.show();
    auto* picture = window.findChild<QLabel*>(QStringLiteral("imgAuthor"));
    QVERIFY(picture->isVisible());
    QTest::mouseClick(picture, Qt::LeftButton);
    QVERIFY(!picture->isVisible());
    QCOMPARE(window.state().readTimeUs, 0.6666);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(window.state().readTimeUs - 2.5) < 1e-6, 5000);

    window.findChild<QAction*>(QStringLiteral("About1"))->trigger();
    QVERIFY(picture->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!picture->isVisible(), 5000);
}

namespace {

// Bit 0 changes on every read: with the default delay of 1000 checks the quiet phase never ends.
portio::AnyPort ClaimedRestless()
{
    portio::AnyPort port{portio::ScriptedPort({0x00, 0x01})};
    portio::ClaimPort(port);
    return port;
}

} // namespace

void TfrmMainTest::escapeCancelsAHangingCaptureAndTheWindowStaysUsable()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedRestless(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* sample = window.findChild<QPushButton*>(QStringLiteral("cmdSample"));
    QTest::mouseClick(sample, Qt::LeftButton);
    QVERIFY(window.capturing());
    QCOMPARE(sample->text(), QStringLiteral("Sampling"));

    // The window still answers while the capture hangs: it repaints, and takes no other input.
    QTest::qWait(200);
    QVERIFY(window.capturing());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdZoomOUT"))->isEnabled());
    QSignalSpy painted(&window, &TfrmMain::traceAreaPainted);
    window.findChild<QWidget*>(QStringLiteral("surface"))->repaint();

    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!window.capturing());
    QCOMPARE(sample->text(), QStringLiteral("Sample"));
    QVERIFY(sample->isEnabled());
    QCOMPARE(window.state().TraceBuffer, rastrel::TraceBufferType{});

    // Usable again: zoom works, and a capture with the quiet phase off completes.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdZoomOUT")), Qt::LeftButton);
    QCOMPARE(window.view().pageStep, 200);
    window.findChild<QAction*>(QStringLiteral("Settings1"))->trigger();
    auto* delay = window.findChild<QLineEdit*>(QStringLiteral("txtDelay"));
    delay->clear();
    QTest::keyClicks(delay, QStringLiteral("0"));
    QTest::mouseClick(sample, Qt::LeftButton);
    QTRY_VERIFY(!window.capturing());
    QVERIFY(window.state().TraceBuffer[0] != window.state().TraceBuffer[1]);
}

void TfrmMainTest::closingStopsAHangingCapture()
{
    RecordingPrompts dialogs;
    auto window = std::make_unique<TfrmMain>(ClaimedRestless(), dialogs);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSample")), Qt::LeftButton);
    QVERIFY(window->capturing());
    QVERIFY(window->close());
    QVERIFY(!window->capturing());
    window.reset(); // releases the port without waiting for anything
}

void TfrmMainTest::partialRepaintAfterScrollToTheEndKeepsTheStartLabel()
{
    RecordingPrompts dialogs;
    TfrmMain window(ClaimedScript(), dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdSample")), Qt::LeftButton);
    QTRY_VERIFY(!window.capturing());
    auto* first = window.findChild<QLabel*>(QStringLiteral("lblFirst"));
    auto* scroll = window.findChild<QScrollBar*>(QStringLiteral("scrlDisplay"));
    auto* surface = window.findChild<QWidget*>(QStringLiteral("surface"));

    scroll->setValue(1000);
    QTRY_COMPARE(window.view().drawnStart, 1000);
    const QString shown = first->text();
    const QImage before = surface->grab().toImage();

    // Dragged to the right end: nothing is drawn, and a later repaint of a damaged part (here the
    // lower part of the trace area and the controls below it) keeps both label and traces.
    scroll->setValue(rastrel::ScrollMax);
    QCOMPARE(window.view().position, rastrel::ScrollMax);
    const QRect damaged(0, 100, surface->width(), surface->height() - 100);
    surface->repaint(damaged);
    QCOMPARE(first->text(), shown);
    const QImage after = surface->grab().toImage();
    const QRect traces(11, 100, window.frameGeometry().width() - 22, window.frameGeometry().height() - 290);
    QCOMPARE(after.copy(traces), before.copy(traces));
}

namespace {

// Draws every LineTo as its own line: the reference for what the traces must look like.
class LineByLineCanvas : public canvas::Canvas
{
public:
    explicit LineByLineCanvas(QPainter& painter) : m_painter(painter) {}
    void SetPen(canvas::Rgb color, int width) override
    {
        QPen pen(QColor::fromRgb(color), width);
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
    }
    void SetBrush(canvas::Rgb) override {}
    void SetFont(const std::string&, int) override {}
    void MoveTo(int x, int y) override { m_at = QPoint(x, y); }
    // Each line from its start up to the pixel before its end (the lines are horizontal or vertical).
    void LineTo(int x, int y) override
    {
        const QPoint to(x, y);
        const QPoint step((x > m_at.x()) - (x < m_at.x()), (y > m_at.y()) - (y < m_at.y()));
        if (to - step == m_at && to != m_at) {
            m_painter.fillRect(QRect(m_at, QSize(1, 1)), m_painter.pen().color());
        } else if (to != m_at) {
            m_painter.drawLine(m_at, to - step);
        }
        m_at = to;
    }
    void Rectangle(int, int, int, int) override {}
    void TextOut(int, int, const std::string&) override {}

private:
    QPainter& m_painter;
    QPoint m_at;
};

} // namespace

void TfrmMainTest::canvasMergesDenseEdgesWithoutChangingPixels()
{
    // Random bits: many edges per pixel column, ending on either level.
    rastrel::TraceBufferType buffer;
    std::mt19937 random(11);
    for (auto& sample : buffer) {
        sample = static_cast<std::uint8_t>(random());
    }
    const rastrel::TraceGeometry geometry{660, 590};
    QImage merged(660, 600, QImage::Format_RGB32);
    QImage reference(660, 600, QImage::Format_RGB32);
    for (const std::int32_t length : {100, 1600, 25600}) {
        merged.fill(Qt::black);
        reference.fill(Qt::black);
        {
            QPainter painter(&merged);
            qtgui::QtCanvas canvas(painter);
            rastrel::DrawTraces(canvas, buffer, geometry, canvas::ColorLime, 1000, length);
        }
        {
            QPainter painter(&reference);
            LineByLineCanvas canvas(painter);
            rastrel::DrawTraces(canvas, buffer, geometry, canvas::ColorLime, 1000, length);
        }
        QCOMPARE(merged, reference);
    }
}

void TfrmMainTest::canvasLinesLeaveOutTheirEndPoint()
{
    // A line covers its start but not its end, so a grid line ending at W - 10 stays inside the
    // frame and an erased mark leaves no dot below it. A polyline's inner vertices are covered by
    // the segment that starts there, also when dense edges were merged into one column.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        qtgui::QtCanvas canvas(painter);
        canvas.SetPen(canvas::ColorWhite, 1);
        canvas.MoveTo(2, 1);
        canvas.LineTo(8, 1);
        canvas.MoveTo(2, 3);
        canvas.LineTo(6, 3);
        canvas.LineTo(6, 9);
        canvas.MoveTo(10, 2);
        for (int i = 0; i < 3; ++i) { // up and down in one column, ending high
            canvas.LineTo(10, 8);
            canvas.LineTo(10, 2);
        }
        canvas.MoveTo(14, 2); // there and back: the way back covers the start
        canvas.LineTo(14, 8);
        canvas.LineTo(14, 2);
        canvas.MoveTo(1, 11); // one pixel long
        canvas.LineTo(2, 11);
        canvas.SetBrush(canvas::ColorBlack);
        canvas.Rectangle(12, 12, 18, 18); // outline on x and y 12..17
    }
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    QCOMPARE(image.pixelColor(2, 1), white);
    QCOMPARE(image.pixelColor(7, 1), white);
    QCOMPARE(image.pixelColor(8, 1), black);
    QCOMPARE(image.pixelColor(6, 3), white);
    QCOMPARE(image.pixelColor(6, 8), white);
    QCOMPARE(image.pixelColor(6, 9), black);
    for (int y = 2; y <= 8; ++y) {
        QCOMPARE(image.pixelColor(10, y), white);
    }
    QCOMPARE(image.pixelColor(10, 9), black);
    QCOMPARE(image.pixelColor(10, 1), black);
    for (int y = 2; y <= 8; ++y) {
        QCOMPARE(image.pixelColor(14, y), white);
    }
    QCOMPARE(image.pixelColor(14, 1), black);
    QCOMPARE(image.pixelColor(14, 9), black);
    QCOMPARE(image.pixelColor(1, 11), white);
    QCOMPARE(image.pixelColor(2, 11), black);
    for (const QPoint corner : {QPoint(12, 12), QPoint(17, 12), QPoint(17, 17), QPoint(12, 17)}) {
        QCOMPARE(image.pixelColor(corner), white);
    }
    QCOMPARE(image.pixelColor(18, 17), black);
    QCOMPARE(image.pixelColor(17, 18), black);
    QCOMPARE(image.pixelColor(14, 14), black);
}

QTEST_MAIN(TfrmMainTest)
#include "TfrmMainTest.moc"
