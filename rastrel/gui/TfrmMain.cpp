/*
 * This is the Qt main window of the tracer. It builds the menus and fixed-position controls on an
 * opaque surface, forwards each user action to the TracerUnit core, and then copies the core's
 * TracerView and scroll state back onto the widgets with Mirror. A capture starts with
 * BeginSample, runs RunCapture on a QThread that polls an atomic cancel flag set by Esc, and is
 * completed by FinishSample on the GUI thread once that thread has been joined. Drawing happens
 * only in SurfacePaint: handlers either set m_fullRepaintPending or leave a pending view in the
 * core, and then ask Qt for a paint. The picture shown at start-up and by About hides when
 * tmrAuthor times out, and each time-out asks for a read-time measurement.
 */
#include <rastrel/TfrmMain.h>

#include <qtgui/OpaqueSurface.h>
#include <qtgui/QtCanvas.h>
#include <rastrel/AboutPicture.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <initializer_list>
#include <utility>

using namespace rastrel;

namespace {

// Pixel sizes rather than point sizes keep text at a fixed pixel height, matching the fixed pixel
// layout whatever the screen resolution.
QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

template <class Widget>
Widget* Place(Widget* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    return Place(new QLabel(text, parent), name, x, y, w, h);
}

QLabel* MakeValueLabel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    QLabel* label = MakeLabel(parent, name, QStringLiteral("0"), x, y, w, h);
    // Condensed where the font has it: the substitutes for the original face run wider, and a
    // time such as "370.79 ms" must still fit the label.
    QFont font = PixelFont(QStringLiteral("MS Sans Serif"), 19);
    font.setStretch(QFont::Condensed);
    label->setFont(font);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    QLineEdit* edit = Place(new QLineEdit(text, parent), name, x, y, 57, 28);
    edit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    return edit;
}

QFrame* MakePanel(QWidget* parent, const char* name, const QColor& color, int x, int y)
{
    QFrame* panel = Place(new QFrame(parent), name, x, y, 56, 26);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setCursor(Qt::PointingHandCursor);
    return panel;
}

// Compares first so an unchanged colour sets no new palette; Mirror calls this after every
// handler.
void SetPanelColor(QFrame* panel, canvas::Rgb color)
{
    const QColor wanted = QColor::fromRgb(color);
    if (panel->palette().color(QPalette::Window) == wanted) {
        return;
    }
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, wanted);
    panel->setPalette(palette);
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// Like SetPanelColor, this touches the label only when its text differs.
void SetText(QLabel* label, const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    if (label->text() != wanted) {
        label->setText(wanted);
    }
}

} // namespace

TfrmMain::TfrmMain(portio::AnyPort port, TracerPrompts& prompts, WallClock clock,
                   std::chrono::milliseconds aboutPictureTime, QWidget* parent)
    : QMainWindow(parent), m_unit(std::move(port), prompts, std::move(clock))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Rastrel"));
    setWindowIcon(QIcon(ProgramIcon()));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStretch(QFont::Condensed); // the captions must fit the label sizes of the layout
    setFont(font);
    // BuildControls creates tmrAuthor, so its interval can only be set afterwards. FormCreate
    // comes last because it starts that timer and mirrors the core onto controls that must already
    // exist.
    BuildMenus();
    BuildControls();
    tmrAuthor->setInterval(aboutPictureTime);
    // Adds the menu bar's height so the area below the menu keeps the layout's height.
    resize(660, 572 + menuBar()->sizeHint().height());
    move(396, 321);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The capture thread uses the core and its port, so it is cancelled and joined before ShutDown
    // releases the port.
    StopCaptureAndWait();
    FormDestroy();
}

void TfrmMain::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    QAction* load = file->addAction(QStringLiteral("Load"), this, &TfrmMain::Load1Click);
    load->setObjectName(QStringLiteral("Load1"));
    QAction* save = file->addAction(QStringLiteral("Save"), this, &TfrmMain::Save1Click);
    save->setObjectName(QStringLiteral("Save1"));
    QAction* exit = file->addAction(QStringLiteral("Exit"), this, &TfrmMain::Exit1Click);
    exit->setObjectName(QStringLiteral("Exit1"));
    QAction* settings = menuBar()->addAction(QStringLiteral("Settings"), this, &TfrmMain::Settings1Click);
    settings->setObjectName(QStringLiteral("Settings1"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* about = help->addAction(QStringLiteral("About"), this, &TfrmMain::About1Click);
    about->setObjectName(QStringLiteral("About1"));
}

void TfrmMain::BuildControls()
{
    // Every control below is a child of the surface or of one of its groups. Disabling the surface
    // in Mirror therefore disables all of them during a capture.
    m_surface = new qtgui::OpaqueSurface(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->onPaint = [this](QPaintEvent* event) { SurfacePaint(event); };
    m_surface->onMouseRelease = [this](QMouseEvent* event) { FormMouseUp(event); };
    setCentralWidget(m_surface);

    // This position only holds at start-up; PaintBackdrop moves this bar and gbDisplay on every
    // paint to follow the window's height.
    scrlDisplay = Place(new QScrollBar(Qt::Horizontal, m_surface), "scrlDisplay", 18, 306, 600, 17);

    gbDisplay = Place(new QGroupBox(QStringLiteral("Display controls"), m_surface), "gbDisplay", 20, 328, 597, 81);
    QLabel* zoom = MakeLabel(gbDisplay, "Label1", QStringLiteral("Zoom"), 32, 20, 57, 17);
    zoom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cmdZoomIN = Place(new QPushButton(QStringLiteral("+"), gbDisplay), "cmdZoomIN", 16, 40, 41, 33);
    cmdZoomIN->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 32));
    cmdZoomOUT = Place(new QPushButton(QStringLiteral("-"), gbDisplay), "cmdZoomOUT", 68, 40, 41, 33);
    cmdZoomOUT->setFont(PixelFont(QStringLiteral("Symbol"), 32));
    MakeLabel(gbDisplay, "lbl1", QStringLiteral("Start"), 116, 32, 57, 17);
    lblFirst = MakeValueLabel(gbDisplay, "lblFirst", 116, 48, 109, 25);
    MakeLabel(gbDisplay, "lbl2", QStringLiteral("Length"), 228, 32, 37, 17);
    lblNumSamples = MakeValueLabel(gbDisplay, "lblNumSamples", 228, 48, 85, 25);
    cmdStats = Place(new QPushButton(QStringLiteral("Stats"), gbDisplay), "cmdStats", 320, 16, 73, 25);
    cmdStats->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    cmdSample = Place(new QPushButton(QStringLiteral("Sample"), gbDisplay), "cmdSample", 320, 48, 73, 29);
    cmdSample->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    MakeLabel(gbDisplay, "Label5", QStringLiteral("Mark1"), 404, 32, 37, 17);
    lblMark1 = MakeValueLabel(gbDisplay, "lblMark1", 408, 48, 89, 25);
    MakeLabel(gbDisplay, "Label6", QStringLiteral("Mark2"), 500, 32, 37, 17);
    lblMark2 = MakeValueLabel(gbDisplay, "lblMark2", 504, 48, 89, 25);
    imgIcon = Place(new QLabel(gbDisplay), "imgIcon", 557, 13, 32, 32);
    imgIcon->setPixmap(ProgramIcon());
    // The icon, the two colour panels and the picture take their clicks through eventFilter rather
    // than through signals of their own.
    imgIcon->installEventFilter(this);

    gbSampleSettings =
        Place(new QGroupBox(QStringLiteral("Sample settings"), m_surface), "gbSampleSettings", 276, 413, 339, 133);
    gbSampleSettings->setAutoFillBackground(true);
    MakeLabel(gbSampleSettings, "lbl5", QStringLiteral("Trigger Channel"), 28, 20, 81, 17);
    txtChannel = MakeEdit(gbSampleSettings, "txtChannel", QStringLiteral("1"), 28, 37);
    MakeLabel(gbSampleSettings, "lbl3", QStringLiteral("Pre trigger delay"), 112, 20, 85, 17);
    txtDelay = MakeEdit(gbSampleSettings, "txtDelay", QStringLiteral("1000"), 112, 37);
    MakeLabel(gbSampleSettings, "Label3", QStringLiteral("Foreground Color"), 197, 20, 85, 17);
    pnlForegroundColor = MakePanel(gbSampleSettings, "pnlForegroundColor", QColor(0x00, 0xFF, 0x00), 195, 40);
    chkWinNT = Place(new QCheckBox(QStringLiteral("Win2000"), gbSampleSettings), "chkWinNT", 264, 40, 73, 17);
    MakeLabel(gbSampleSettings, "lbl4", QStringLiteral("Sample period"), 30, 70, 69, 17);
    txtRate = MakeEdit(gbSampleSettings, "txtRate", QStringLiteral("0"), 28, 85);
    MakeLabel(gbSampleSettings, "Label2", QStringLiteral("Input Port (Hex)"), 110, 70, 81, 17);
    txtInputPort = MakeEdit(gbSampleSettings, "txtInputPort", QStringLiteral("378"), 112, 85);
    MakeLabel(gbSampleSettings, "Label4", QStringLiteral("Background Color"), 195, 70, 85, 17);
    pnlBackgroundColor = MakePanel(gbSampleSettings, "pnlBackgroundColor", Qt::black, 195, 85);
    cmdSampleSettingsOK =
        Place(new QPushButton(QStringLiteral("OK"), gbSampleSettings), "cmdSampleSettingsOK", 273, 89, 57, 33);
    cmdSampleSettingsOK->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    pnlForegroundColor->installEventFilter(this);
    pnlBackgroundColor->installEventFilter(this);
    gbSampleSettings->hide();

    // Last, so that it covers the upper part of the trace area.
    imgAuthor = Place(new QLabel(m_surface), "imgAuthor", 32, 64, 589, 201);
    imgAuthor->setPixmap(AboutPicture());
    imgAuthor->installEventFilter(this);

    // A release over a control is the control's own, not one over the window's surface: without
    // this, Qt hands what a group, label or picture ignores on to the surface, which sets a mark.
    for (QWidget* control : std::initializer_list<QWidget*>{scrlDisplay, gbDisplay, gbSampleSettings, imgAuthor}) {
        control->setAttribute(Qt::WA_NoMousePropagation);
    }

    // The constructor sets the interval after this. The timer's time-out hides the picture and
    // measures the read time.
    tmrAuthor = new QTimer(this);
    tmrAuthor->setObjectName(QStringLiteral("tmrAuthor"));
    connect(tmrAuthor, &QTimer::timeout, this, &TfrmMain::tmrAuthorTimer);

    connect(cmdSample, &QPushButton::clicked, this, &TfrmMain::gbSampleClick);
    connect(cmdZoomIN, &QPushButton::clicked, this, &TfrmMain::cmdZoomINClick);
    connect(cmdZoomOUT, &QPushButton::clicked, this, &TfrmMain::cmdZoomOUTClick);
    connect(cmdStats, &QPushButton::clicked, this, &TfrmMain::cmdStatsClick);
    connect(cmdSampleSettingsOK, &QPushButton::clicked, this, &TfrmMain::cmdSampleSettingsOKClick);
    connect(txtInputPort, &QLineEdit::textChanged, this, &TfrmMain::txtInputPortChange);

    // The window itself stays enabled during a capture, so that this shortcut still answers.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, &TfrmMain::CancelCapture);
}

void TfrmMain::FormCreate()
{
    // Set before StartUp and Mirror because setValue clamps to the range, and the default range
    // would cut any start position above 99.
    scrlDisplay->setRange(0, ScrollMax);
    m_unit.StartUp();
    Mirror();
    // Connected after the first Mirror. Mirror also blocks the bar's signals itself, so only user
    // scrolling reaches the core.
    connect(scrlDisplay, &QScrollBar::valueChanged, this, &TfrmMain::scrlDisplayScroll);
    tmrAuthor->start();
}

void TfrmMain::FormDestroy()
{
    m_unit.ShutDown();
}

void TfrmMain::gbSampleClick()
{
    const SampleFields fields{Text(txtDelay), Text(txtRate), Text(txtChannel), chkWinNT->isChecked()};
    // BeginSample returns false while a capture already runs, and then no thread is started.
    if (!m_unit.BeginSample(fields)) {
        return;
    }
    // Shows Sampling and disables the surface and menu bar before the thread starts.
    Mirror();
    // Reset before the thread starts, so an Esc pressed during an earlier capture cannot stop this
    // one at once.
    m_cancel = false;
    m_worker =
        QThread::create([this] { m_unit.RunCapture([this] { return m_cancel.load(std::memory_order_relaxed); }); });
    // finished is emitted on the worker thread. Because this window lives on the GUI thread, the
    // call to CaptureFinished is queued there, so FinishSample and all widget work run on the GUI
    // thread.
    connect(m_worker, &QThread::finished, this, &TfrmMain::CaptureFinished);
    m_worker->start();
}

void TfrmMain::CaptureFinished()
{
    if (!m_worker) {
        return; // already finished by StopCaptureAndWait
    }
    // wait joins the thread before the QThread object is deleted. When reached through
    // StopCaptureAndWait, it blocks the GUI until RunCapture returns.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Runs only after the join: FinishSample takes the capture's buffer, which the thread no
    // longer touches, and then runs any read-time measurement asked for meanwhile.
    m_unit.FinishSample();
    Mirror();
    RequestFullRepaint();
}

void TfrmMain::CancelCapture()
{
    // Per the StopRequest contract, the capture reads this flag only during the quiet phase and
    // the trigger wait. Once samples are being taken, the capture runs to its end.
    m_cancel = true;
}

void TfrmMain::StopCaptureAndWait()
{
    // Cancels and joins at once, rather than waiting for the queued finished call.
    if (m_worker) {
        CancelCapture();
        CaptureFinished();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The thread is joined before the base class closes the window.
    StopCaptureAndWait();
    QMainWindow::closeEvent(event);
}

void TfrmMain::txtInputPortChange(const QString& text)
{
    m_unit.txtInputPortChange(text.toStdString());
}

void TfrmMain::scrlDisplayScroll(int position)
{
    // Every view handler follows the same order: the core changes the view, Mirror copies the
    // labels and scroll-bar state, and then a trace-area paint is asked for if the core left a
    // pending view.
    m_unit.scrlDisplayScroll(position);
    Mirror();
    RequestPendingView();
}

void TfrmMain::cmdZoomINClick()
{
    m_unit.cmdZoomINClick();
    Mirror();
    RequestPendingView();
}

void TfrmMain::cmdZoomOUTClick()
{
    m_unit.cmdZoomOUTClick();
    Mirror();
    RequestPendingView();
}

void TfrmMain::FormMouseUp(QMouseEvent* event)
{
    // Buttons other than left and right reach the core as Other.
    const MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                               : event->button() == Qt::RightButton ? MouseButton::Right
                                                                    : MouseButton::Other;
    // x is in surface coordinates, the client coordinates that TraceGeometry maps to a sample.
    m_unit.FormMouseUp(Geometry(), button, event->position().toPoint().x());
    Mirror();
    RequestPendingView();
}

void TfrmMain::Load1Click()
{
    m_unit.Load1Click();
    // A full repaint, since a load can change the whole buffer.
    RequestFullRepaint();
}

void TfrmMain::Save1Click()
{
    m_unit.Save1Click();
}

void TfrmMain::Exit1Click()
{
    // Ends the process at once, as the menu promises; the kernel gives a claimed port back.
    std::exit(0);
}

void TfrmMain::Settings1Click()
{
    gbSampleSettings->show();
}

void TfrmMain::cmdSampleSettingsOKClick()
{
    // The colour panel handlers paint nothing, so this full repaint redraws the trace area from
    // the core's current state. repaint is synchronous, so it runs before the group is hidden.
    RequestFullRepaint();
    gbSampleSettings->hide();
}

void TfrmMain::pnlForegroundColorClick()
{
    m_unit.pnlForegroundColorClick();
    Mirror();
}

void TfrmMain::pnlBackgroundColorClick()
{
    m_unit.pnlBackgroundColorClick();
    Mirror();
}

void TfrmMain::cmdStatsClick()
{
    m_unit.cmdStatsClick();
}

void TfrmMain::About1Click()
{
    // Restarting gives the picture a full interval again, and its time-out asks for another
    // read-time measurement.
    tmrAuthor->stop();
    imgAuthor->show();
    tmrAuthor->start();
}

void TfrmMain::imgIconClick()
{
    tmrAuthor->stop();
    tmrAuthor->start();
    imgAuthor->show();
}

void TfrmMain::imgAuthorClick()
{
    imgAuthor->hide();
}

void TfrmMain::tmrAuthorTimer()
{
    imgAuthor->hide();
    // Stopping makes each start fire once. A measurement asked for during a capture waits in the
    // core until the capture ends.
    tmrAuthor->stop();
    m_unit.CalibrateReadTime();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A left release inside the watched widget counts as its click, as with a button; a release
    // after dragging off the widget does nothing. A counted click is consumed so it travels no
    // further.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
            if (watched == imgAuthor) {
                imgAuthorClick();
            } else if (watched == imgIcon) {
                imgIconClick();
            } else if (watched == pnlForegroundColor) {
                pnlForegroundColorClick();
            } else if (watched == pnlBackgroundColor) {
                pnlBackgroundColorClick();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // TraceGeometry and the control positions depend on the outer size, so the next paint redraws
    // everything.
    m_fullRepaintPending = true;
    m_surface->update();
}

// Painting happens only here, in Qt's paint cycle. A full repaint clears the trace area and
// draws everything; an incremental one (scroll, zoom, marks) is clipped to the trace area and
// overdraws the last traces and marks in the background colour instead of clearing. Any other
// paint mends damage (a window moved away, a control hidden) with what was drawn last.
void TfrmMain::SurfacePaint(QPaintEvent* event)
{
    QPainter painter(m_surface);
    const QRegion region = event->region();
    if (m_fullRepaintPending) {
        m_fullRepaintPending = false;
        PaintBackdrop(painter, region);
        {
            qtgui::QtCanvas canvas(painter);
            m_unit.FormPaint(canvas, Geometry());
        }
        // Runs after FormPaint because FormPaint sets the Start and Length values that Mirror puts
        // into the labels.
        Mirror();
        emit traceAreaPainted(true);
        return;
    }
    const QRect traceRect = TraceRect();
    // The incremental path overdraws the last traces instead of clearing them, so it is taken only
    // when the damaged region covers the whole trace rectangle.
    if (m_unit.ViewPending() && (QRegion(traceRect) - region).isEmpty()) {
        painter.save();
        painter.setClipRect(traceRect);
        {
            qtgui::QtCanvas canvas(painter);
            m_unit.ShowPendingView(canvas, Geometry());
        }
        painter.restore();
        emit traceAreaPainted(false);
        const QRegion rest = region - traceRect;
        if (!rest.isEmpty()) {
            // The clip keeps the backdrop fill and RepaintShown out of the trace rectangle that
            // was just drawn.
            painter.setClipRegion(rest);
            PaintBackdrop(painter, rest);
            qtgui::QtCanvas canvas(painter);
            m_unit.RepaintShown(canvas, Geometry());
        }
        return;
    }
    PaintBackdrop(painter, region);
    {
        qtgui::QtCanvas canvas(painter);
        m_unit.RepaintShown(canvas, Geometry());
    }
    // The region did not cover the whole trace rectangle, so the pending view was not drawn.
    // Updating the full rectangle lets the next paint take the incremental path.
    if (m_unit.ViewPending()) {
        m_surface->update(traceRect);
    }
}

// The window's background under the damaged region, and the controls that follow the window's
// size placed where they belong.
void TfrmMain::PaintBackdrop(QPainter& painter, const QRegion& region)
{
    const TraceGeometry geometry = Geometry();
    // Only the damaged rectangles are filled with the window colour.
    for (const QRect& rect : region) {
        painter.fillRect(rect, palette().window());
    }
    // gbDisplay sits 150 pixels and the scroll bar 170 pixels above the outer bottom edge, with
    // the bar spanning the outer width less 20. Each is moved only when its place changed.
    // Example: an outer size of 676 by 620 puts the bar at (18, 450), 656 wide.
    const QRect display(20, geometry.H - 150, gbDisplay->width(), gbDisplay->height());
    if (gbDisplay->geometry() != display) {
        gbDisplay->setGeometry(display);
    }
    const QRect scroll(18, geometry.H - 170, geometry.W - 20, scrlDisplay->height());
    if (scrlDisplay->geometry() != scroll) {
        scrlDisplay->setGeometry(scroll);
    }
}

void TfrmMain::RequestFullRepaint()
{
    m_fullRepaintPending = true;
    // repaint paints at once instead of queueing, so the full repaint is finished when this
    // returns.
    m_surface->repaint();
}

void TfrmMain::RequestPendingView()
{
    // Only the trace rectangle is updated, so with no other damage the paint region meets the
    // incremental path's condition.
    if (m_unit.ViewPending()) {
        m_surface->update(TraceRect());
    }
}

TraceGeometry TfrmMain::Geometry() const
{
    // Returns the outer size, frame and menu bar included, which is what TraceGeometry's formulas
    // take.
    const QRect frame = frameGeometry();
    return TraceGeometry{frame.width(), frame.height()};
}

QRect TfrmMain::TraceRect() const
{
    const TraceGeometry geometry = Geometry();
    // Corners are inclusive. For an outer size of 676 by 620 this gives (10, 10) to (666, 440),
    // above the scroll bar at 450; the eight lanes of (620 - 190) / 8 = 53 pixels end at y 434.
    return QRect(QPoint(10, 10), QPoint(geometry.W - 10, geometry.H - 180));
}

void TfrmMain::Mirror()
{
    const TracerView& view = m_unit.View;
    // During a capture only Esc and closing the window are taken.
    m_surface->setEnabled(!view.Capturing);
    menuBar()->setEnabled(!view.Capturing);
    const QString caption = QString::fromStdString(view.SampleCaption);
    // Computed before the setters run, so sampleButtonChanged is emitted only when the caption or
    // enable state really changes.
    const bool buttonChanged = cmdSample->text() != caption || cmdSample->isEnabled() != view.SampleEnabled;
    cmdSample->setText(caption);
    cmdSample->setEnabled(view.SampleEnabled);
    SetText(lblFirst, view.First);
    SetText(lblNumSamples, view.NumSamples);
    SetText(lblMark1, view.Mark1);
    SetText(lblMark2, view.Mark2);
    SetPanelColor(pnlForegroundColor, view.Foreground);
    SetPanelColor(pnlBackgroundColor, view.Background);

    // Blocks valueChanged so that putting the core's position into the bar does not call
    // scrlDisplayScroll back into the core.
    const QSignalBlocker blocker(scrlDisplay);
    const TraceView& display = m_unit.Display();
    scrlDisplay->setValue(display.position);
    scrlDisplay->setPageStep(display.pageStep);
    scrlDisplay->setSingleStep(display.lineStep);
    if (buttonChanged) {
        emit sampleButtonChanged(caption, cmdSample->isEnabled());
    }
}
