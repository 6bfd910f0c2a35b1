#include <rastrel/TfrmMain.h>

#include <qtgui/OpaqueSurface.h>
#include <qtgui/QtCanvas.h>
#include <rastrel/AboutPicture.h>
#include <rastrel/FormatSampleTime.h>
#include <rastrel/SampleTrace.h>
#include <rastrel/TraceFiles.h>
#include <rastrel/TracerDialogs.h>

#include <QAction>
#include <QCheckBox>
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
#include <QSignalBlocker>
#include <QTimer>

#include <cstdlib>
#include <initializer_list>
#include <utility>

using namespace rastrel;

namespace {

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

canvas::Rgb PanelColor(const QFrame* panel)
{
    return static_cast<canvas::Rgb>(panel->palette().color(QPalette::Window).rgb() & 0xFFFFFF);
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

TfrmMain::TfrmMain(portio::AnyPort port, TracerDialogs& dialogs, WallClock clock, QWidget* parent)
    : QMainWindow(parent), m_port(std::move(port)), m_dialogs(dialogs), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Rastrel"));
    setWindowIcon(QIcon(ProgramIcon()));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStretch(QFont::Condensed); // the captions must fit the label sizes of the layout
    setFont(font);
    BuildMenus();
    BuildControls();
    resize(660, 572 + menuBar()->sizeHint().height());
    move(396, 321);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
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
    m_surface = new qtgui::OpaqueSurface(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->onPaint = [this](QPaintEvent* event) { SurfacePaint(event); };
    m_surface->onMouseRelease = [this](QMouseEvent* event) { FormMouseUp(event); };
    setCentralWidget(m_surface);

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

    tmrAuthor = new QTimer(this);
    tmrAuthor->setObjectName(QStringLiteral("tmrAuthor"));
    tmrAuthor->setInterval(3000);
    connect(tmrAuthor, &QTimer::timeout, this, &TfrmMain::tmrAuthorTimer);

    connect(cmdSample, &QPushButton::clicked, this, &TfrmMain::gbSampleClick);
    connect(cmdZoomIN, &QPushButton::clicked, this, &TfrmMain::cmdZoomINClick);
    connect(cmdZoomOUT, &QPushButton::clicked, this, &TfrmMain::cmdZoomOUTClick);
    connect(cmdStats, &QPushButton::clicked, this, &TfrmMain::cmdStatsClick);
    connect(cmdSampleSettingsOK, &QPushButton::clicked, this, &TfrmMain::cmdSampleSettingsOKClick);
    connect(txtInputPort, &QLineEdit::textChanged, this, &TfrmMain::txtInputPortChange);
}

void TfrmMain::FormCreate()
{
    scrlDisplay->setRange(0, ScrollMax);
    scrlDisplay->setValue(0);
    m_view.position = 0;
    m_view.pageStep = 100;
    m_view.drawnStart = 0;
    m_view.drawnLength = 100;
    MirrorScrollBar();
    connect(scrlDisplay, &QScrollBar::valueChanged, this, &TfrmMain::scrlDisplayScroll);
    portio::WritePortByte(m_port, static_cast<std::uint16_t>(m_state.inputPort + 2), 0x20);
    tmrAuthor->start();
}

void TfrmMain::FormDestroy()
{
    std::visit([this](auto& port) { PortRelease(port, m_state); }, m_port);
    portio::ReleasePort(m_port);
}

void TfrmMain::gbSampleClick()
{
    const SampleSettings settings = ReadSampleSettings(Text(txtDelay), Text(txtRate), Text(txtChannel));
    m_state.samplePeriod = settings.period;
    m_state.triggerMask = settings.triggerMask;
    const bool win2000 = chkWinNT->isChecked();
    std::visit(
        [&](auto& port) {
            SampleTrace(port, m_state, settings.delay, settings.period, settings.triggerMask, win2000, m_interrupts,
                        [this] { MirrorSampleButton(); });
        },
        m_port);
    RequestFullRepaint();
}

void TfrmMain::txtInputPortChange(const QString& text)
{
    ParseInputPort(text.toStdString(), m_state);
}

void TfrmMain::scrlDisplayScroll(int position)
{
    if (!ScrollTo(m_view, position)) {
        const QSignalBlocker blocker(scrlDisplay);
        scrlDisplay->setValue(ScrollMax);
        return;
    }
    RequestShowView(m_view.position, m_view.pageStep);
    lblFirst->setText(
        QString::fromStdString(FormatSampleTime(m_view.position, m_state.readTimeUs, m_state.samplePeriod)));
}

void TfrmMain::cmdZoomINClick()
{
    ZoomIn(m_view);
    MirrorScrollBar();
    RequestShowView(m_view.position, m_view.pageStep);
    lblNumSamples->setText(
        QString::fromStdString(FormatSampleTime(m_view.pageStep, m_state.readTimeUs, m_state.samplePeriod)));
}

void TfrmMain::cmdZoomOUTClick()
{
    ZoomOut(m_view);
    MirrorScrollBar();
    RequestShowView(m_view.position, m_view.pageStep);
    lblNumSamples->setText(
        QString::fromStdString(FormatSampleTime(m_view.pageStep, m_state.readTimeUs, m_state.samplePeriod)));
}

void TfrmMain::FormMouseUp(QMouseEvent* event)
{
    const MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                               : event->button() == Qt::RightButton ? MouseButton::Right
                                                                    : MouseButton::Other;
    const MouseResult result = MouseUp(m_view, Geometry(), button, event->position().toPoint().x());
    if (result == MouseResult::Ignored) {
        return;
    }
    if (result == MouseResult::MarksChanged) {
        lblMark1->setText(
            QString::fromStdString(FormatSampleTime(m_view.mark1, m_state.readTimeUs, m_state.samplePeriod)));
        lblMark2->setText(
            QString::fromStdString(FormatSampleTime(m_view.mark2, m_state.readTimeUs, m_state.samplePeriod)));
    }
    RequestShowView(m_view.position, m_view.pageStep);
}

void TfrmMain::Load1Click()
{
    const QString path = m_dialogs.GetOpenFileName(this);
    if (!path.isEmpty()) {
        std::string error;
        if (!LoadTrace(path.toStdString(), m_state.TraceBuffer, error)) {
            ShowError(error);
        }
    }
    RequestFullRepaint();
}

void TfrmMain::Save1Click()
{
    const QString path = m_dialogs.GetSaveFileName(this);
    if (path.isEmpty()) {
        return;
    }
    std::string error;
    if (!SaveTrace(path.toStdString(), m_state.TraceBuffer, error)) {
        ShowError(error);
    }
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
    RequestFullRepaint();
    gbSampleSettings->hide();
}

void TfrmMain::pnlColorClick(QFrame* panel)
{
    const std::optional<QColor> chosen = m_dialogs.ChooseColor(this, m_dialogColor);
    if (!chosen) {
        return; // a cancelled dialog leaves the colour as it was
    }
    m_dialogColor = *chosen;
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, *chosen);
    panel->setPalette(palette);
}

void TfrmMain::cmdStatsClick()
{
    std::string error;
    if (!WriteStats(StatsFileName, m_state.TraceBuffer, m_view.mark1, m_view.mark2, error)) {
        ShowError(error);
    }
}

void TfrmMain::About1Click()
{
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
    tmrAuthor->stop();
    std::visit([this](auto& port) { CalibrateReadTime(port, m_state, m_clock); }, m_port);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
            if (watched == imgAuthor) {
                imgAuthorClick();
            } else if (watched == imgIcon) {
                imgIconClick();
            } else if (watched == pnlForegroundColor || watched == pnlBackgroundColor) {
                pnlColorClick(static_cast<QFrame*>(watched));
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_fullRepaintPending = true;
    m_surface->update();
}

// Painting happens only here, in Qt's paint cycle. A full repaint clears the trace area and
// draws everything; an incremental one (scroll, zoom, marks) is clipped to the trace area and
// overdraws the last traces and marks in the background colour instead of clearing.
void TfrmMain::SurfacePaint(QPaintEvent* event)
{
    QPainter painter(m_surface);
    const QRegion region = event->region();
    if (m_fullRepaintPending) {
        m_fullRepaintPending = false;
        if (m_pendingView) {
            // The view the incremental redraw was asked for is what the full paint draws.
            m_view.drawnStart = m_pendingView->start;
            m_view.drawnLength = m_pendingView->length;
            m_view.drawnMark1 = m_view.mark1;
            m_view.drawnMark2 = m_view.mark2;
            m_pendingView.reset();
        }
        FormPaint(painter, region);
        emit traceAreaPainted(true);
        return;
    }
    const QRect traceRect = TraceRect();
    if (m_pendingView && (QRegion(traceRect) - region).isEmpty()) {
        const PendingView pending = *m_pendingView;
        m_pendingView.reset();
        painter.save();
        painter.setClipRect(traceRect);
        {
            qtgui::QtCanvas canvas(painter);
            ShowView(canvas, m_state.TraceBuffer, Geometry(), m_view, ForegroundColor(), BackgroundColor(),
                     pending.start, pending.length);
        }
        painter.restore();
        emit traceAreaPainted(false);
        const QRegion rest = region - traceRect;
        if (!rest.isEmpty()) {
            painter.setClipRegion(rest);
            FormPaint(painter, rest);
        }
        return;
    }
    FormPaint(painter, region); // uncovered by another window or a hidden control
    if (m_pendingView) {
        m_surface->update(traceRect);
    }
}

void TfrmMain::FormPaint(QPainter& painter, const QRegion& region)
{
    const TraceGeometry geometry = Geometry();
    for (const QRect& rect : region) {
        painter.fillRect(rect, palette().window());
    }
    const QRect display(20, geometry.H - 150, gbDisplay->width(), gbDisplay->height());
    if (gbDisplay->geometry() != display) {
        gbDisplay->setGeometry(display);
    }
    const QRect scroll(18, geometry.H - 170, geometry.W - 20, scrlDisplay->height());
    if (scrlDisplay->geometry() != scroll) {
        scrlDisplay->setGeometry(scroll);
    }
    lblFirst->setText(
        QString::fromStdString(FormatSampleTime(m_view.position, m_state.readTimeUs, m_state.samplePeriod)));
    lblNumSamples->setText(
        QString::fromStdString(FormatSampleTime(m_view.pageStep, m_state.readTimeUs, m_state.samplePeriod)));
    qtgui::QtCanvas canvas(painter);
    PaintTraceArea(canvas, m_state.TraceBuffer, geometry, m_view, ForegroundColor(), BackgroundColor());
}

void TfrmMain::RequestFullRepaint()
{
    m_fullRepaintPending = true;
    m_surface->repaint();
}

void TfrmMain::RequestShowView(std::int32_t start, std::int32_t length)
{
    m_pendingView = PendingView{start, length};
    m_surface->update(TraceRect());
}

TraceGeometry TfrmMain::Geometry() const
{
    const QRect frame = frameGeometry();
    return TraceGeometry{frame.width(), frame.height()};
}

QRect TfrmMain::TraceRect() const
{
    const TraceGeometry geometry = Geometry();
    return QRect(QPoint(10, 10), QPoint(geometry.W - 10, geometry.H - 180));
}

canvas::Rgb TfrmMain::ForegroundColor() const
{
    return PanelColor(pnlForegroundColor);
}

canvas::Rgb TfrmMain::BackgroundColor() const
{
    return PanelColor(pnlBackgroundColor);
}

void TfrmMain::MirrorSampleButton()
{
    cmdSample->setText(QString::fromStdString(m_state.sampleButton.caption));
    cmdSample->setEnabled(m_state.sampleButton.enabled);
    // The capture blocks the event loop: show the new caption now, not after it.
    cmdSample->repaint();
    emit sampleButtonChanged(cmdSample->text(), cmdSample->isEnabled());
}

void TfrmMain::MirrorScrollBar()
{
    const QSignalBlocker blocker(scrlDisplay);
    scrlDisplay->setPageStep(m_view.pageStep);
    scrlDisplay->setSingleStep(m_view.lineStep);
}

void TfrmMain::ShowError(const std::string& message)
{
    m_dialogs.ShowError(this, QString::fromStdString(message));
}
