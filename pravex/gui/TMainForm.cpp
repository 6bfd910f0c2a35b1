/*
 * Main window of the analyzer's Qt front end. It builds the menus, buttons, cursor read-outs,
 * measurement panel and status bar, and places them from a FormLayout computed by the core. Each
 * user action goes to MainUnit, and SyncFromCore then copies MainUnit's View back into the
 * widgets. The trace plot's onPainted callback is where the overview strip, the hover read-out and
 * the annotation rows catch up after a view change. A capture runs on a QThread started in
 * GoBtClick, is stopped through the shared m_stop flag, and is reaped in CaptureFinished, which
 * closing and destruction also reach through StopCaptureAndWait.
 */
#include <pravex/ButtonPictures.h>
#include <pravex/CursorMouse.h>
#include <pravex/FramePlacement.h>
#include <pravex/ImportedCapture.h>
#include <pravex/IniFileUnit.h>
#include <pravex/TimeAxis.h>
#include <pravex/TMainForm.h>

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace pravex {

namespace {

// Copies the core's left/top/width/height rectangle into a QRect with the same four values, so the
// core's layout applies to widgets unchanged.
QRect ToQRect(const Rect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

// Sets one colour for both window text and button text, in both the active and inactive states.
// This way a label or push button keeps its colour when the window loses focus.
void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, color);
    p.setColor(QPalette::Inactive, QPalette::WindowText, color);
    p.setColor(QPalette::Active, QPalette::ButtonText, color);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    widget->setPalette(p);
}

// Turns the core's std::string texts into QString; fromStdString reads them as UTF-8, so accented
// labels from the core survive.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Shared by the open and save dialogs; the open dialog appends the import formats after it.
const QString kPvxFilter = QStringLiteral("pravex files (*.pvx)");

} // namespace

TMainForm::TMainForm(Analyzer& analyzer, MainUnit& main, QtAnalyzerPrompts& prompts, WorkspaceDialogs* dialogs,
                     DecodeRunner* decoder)
    : m_analyzer(analyzer), m_main(main), m_prompts(prompts), m_dialogs(dialogs)
{
    // The object names given here and below let widgets and actions be found with findChild by
    // name.
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Pravex v2.0beta"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(ToRgb(clBtnFace)));
    setPalette(p);
    setAcceptDrops(true);

    // Order matters. The controls objects receive About1, so BuildMenu must run before them.
    // BuildControls adds an item to Decoding->Menu, so both objects must exist before it.
    // BuildKeys binds shortcuts to buttons that BuildControls creates.
    BuildMenu();
    Decoding = new DecodeControls(m_analyzer, decoder, *this, About1);
    Source = new SourceControls(m_main, m_prompts, m_devices, *this, About1);
    BuildControls();
    // Every decode result, whenever it arrives, goes through ShowDecodeResult, which also lays the
    // form out again for the new annotation rows.
    Decoding->Unit.onResult = [this](const std::shared_ptr<const DecodeResult>& result) { ShowDecodeResult(result); };
    BuildKeys();

    // Prompts are parented to the form from here on; MainFormCreate drops the parent only for the
    // duration of StartUp.
    m_prompts.SetParentWidget(this);
    m_main.SetListener(this);
    // With no dialogs object the callback returns false, so the prompt has no settings dialog to
    // offer.
    m_prompts.onSettingsDialog = [this] { return m_dialogs && m_dialogs->OpenGeneralAfterFailedAllocation(); };
    SyncFromCore();
}

TMainForm::~TMainForm()
{
    // The capture thread calls into m_main and reads m_stop, so it is joined here before the
    // form's members go away.
    StopCaptureAndWait();
}

void TMainForm::Refresh()
{
    // repaint() draws the status bar and Go button at once instead of waiting for the event loop,
    // so the change shows even while the caller keeps the thread busy.
    SyncFromCore();
    statusBar()->repaint();
    GoBt->repaint();
}

void TMainForm::Repaint()
{
    // Only schedules a plot paint; the rest of the form follows in the plot's onPainted callback.
    PaintBox1->Invalidate();
}

void TMainForm::ProgressChanged(bool visible, int position)
{
    // The capture reports from its own thread; widgets are touched only on the window's.
    if (QThread::currentThread() != thread()) {
        // The re-invoked call runs later on the window's thread and takes the branch below, with
        // the same two values.
        QMetaObject::invokeMethod(
            this, [this, visible, position] { ProgressChanged(visible, position); }, Qt::QueuedConnection);
        return;
    }
    // Out-of-range positions are pinned: 130 shows as 100 and -5 as 0.
    ProgressBar1->setValue(std::clamp(position, 0, 100));
    ProgressBar1->setVisible(visible);
    if (visible) {
        // The bar lies over the status bar, so it is raised above it; repaint shows progress at
        // once.
        ProgressBar1->raise();
        ProgressBar1->repaint();
    }
}

// The checkable view items report through toggled, so setChecked called from code also runs their
// handlers. MainFormCreate relies on this for two of them and blocks it for Measure1.
void TMainForm::BuildMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("Soubor"));
    file->setObjectName(QStringLiteral("Soubor"));
    Open1 = file->addAction(QStringLiteral("Otevři ..."), this, [this] { Open1Click(); });
    Open1->setObjectName(QStringLiteral("Open1"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Saveas1 = file->addAction(QStringLiteral("Ulož jako..."), this, [this] { Saveas1Click(); });
    Saveas1->setObjectName(QStringLiteral("Saveas1"));
    Saveas1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Export1 = file->addAction(QStringLiteral("Exportovat..."), this, [this] { Export1Click(); });
    Export1->setObjectName(QStringLiteral("Export1"));
    Export1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("Konec"), this, [this] { close(); });
    Exit1->setObjectName(QStringLiteral("Exit1"));

    QMenu* settings = menuBar()->addMenu(QStringLiteral("Nastavení"));
    settings->setObjectName(QStringLiteral("Nastaveni"));
    Options1 = settings->addAction(QStringLiteral("Obecné..."), this, [this] { Options1Click(); });
    Options1->setObjectName(QStringLiteral("Options1"));
    colors1 = settings->addAction(QStringLiteral("Barvy a názvy..."), this, [this] { colors1Click(); });
    colors1->setObjectName(QStringLiteral("colors1"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("Zobrazení"));
    view->setObjectName(QStringLiteral("Zobrazeni"));
    ShowAllChanges1 = view->addAction(QStringLiteral("Zobrazit všechny změny"));
    ShowAllChanges1->setObjectName(QStringLiteral("ShowAllChanges1"));
    ShowAllChanges1->setCheckable(true);
    connect(ShowAllChanges1, &QAction::toggled, this, [this](bool on) { ShowAllChanges1Click(on); });
    Measure1 = view->addAction(QStringLiteral("Měření"));
    Measure1->setObjectName(QStringLiteral("Measure1"));
    Measure1->setCheckable(true);
    Measure1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(Measure1, &QAction::toggled, this, [this](bool on) { Measure1Click(on); });
    ShowOverview1 = view->addAction(QStringLiteral("Přehled záznamu"));
    ShowOverview1->setObjectName(QStringLiteral("ShowOverview1"));
    ShowOverview1->setCheckable(true);
    ShowOverview1->setShortcut(QKeySequence(Qt::Key_P));
    connect(ShowOverview1, &QAction::toggled, this, [this](bool on) { ShowOverview1Click(on); });
    view->addSeparator();
    ZoomToCursors1 = view->addAction(QStringLiteral("Zvětšit mezi kurzory"), this, [this] { ZoomToCursorsClick(); });
    ZoomToCursors1->setObjectName(QStringLiteral("ZoomToCursors1"));
    ZoomToCursors1->setShortcut(QKeySequence(Qt::Key_K));
    WholeCapture1 = view->addAction(QStringLiteral("Celý záznam"), this, [this] { WholeCaptureClick(); });
    WholeCapture1->setObjectName(QStringLiteral("WholeCapture1"));
    WholeCapture1->setShortcut(QKeySequence(Qt::Key_C));
    // About1 sits directly on the menu bar rather than in a submenu; the controls objects receive
    // it in the constructor.
    About1 = menuBar()->addAction(QStringLiteral("O aplikaci..."), this, [this] { About1Click(); });
    About1->setObjectName(QStringLiteral("About1"));
    // Without the dialogs there is nothing these items could show.
    Options1->setEnabled(m_dialogs != nullptr);
    colors1->setEnabled(m_dialogs != nullptr);
    About1->setEnabled(m_dialogs != nullptr);
}

void TMainForm::BuildControls()
{
    // Every control except the measurement panel and progress bar is a child of this client
    // widget, so layout coordinates count from below the menu bar.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    PaintBox1 = new TracePlot(m_analyzer, m_main.View.Plot, m_client);
    Overview1 = new OverviewBar(m_analyzer, m_main.View.Plot, m_client);
    // The strip passes the clicked x; MainUnit turns it, together with the strip's width, into a
    // new view position.
    Overview1->onMoveTo = [this](int x) {
        m_main.OverviewClick(x, Overview1->width());
        AfterViewChange();
    };
    PaintBox1->onPainted = [this] {
        // Every change of the view ends in a paint; the strip and the read-out under the mouse follow it
        // there (a key moves the view without moving the mouse).
        Overview1->update();
        if (m_hoverAt)
            ShowHover(m_hoverAt->x(), m_hoverAt->y(), false);
        SyncFromCore();
        if (DecodeRows->isVisible())
            DecodeRows->Relayout();
    };
    DecodeRows = new AnnotationRows(m_analyzer, m_client);
    DecodedItemsForm = new TDecodedItemsForm(this);
    // sample is capped at kMaxBufferSize before the signed cast, so a huge unsigned value cannot
    // turn negative. For example, item sample 0 calls ShowSample(1).
    DecodedItemsForm->onJump = [this](std::uint64_t sample) {
        // Annotations count from 0, the plot's samples from 1.
        m_main.ShowSample(static_cast<std::int64_t>(std::min<std::uint64_t>(sample, kMaxBufferSize)) + 1);
        SyncFromCore();
    };
    DecodedItems1 =
        Decoding->Menu->addAction(QStringLiteral("Dekódované položky"), this, [this] { DecodedItems1Click(); });
    DecodedItems1->setObjectName(QStringLiteral("DecodedItems1"));
    DecodedItemsForm->onError = [this](const std::string& message) {
        // The error box is parented to the items window so it appears over it. The parent is then
        // reset to the main form for later prompts.
        m_prompts.SetParentWidget(DecodedItemsForm);
        m_prompts.ErrorMessage(message);
        m_prompts.SetParentWidget(this);
    };
    PaintBox1->onMouseDown = [this](MouseButton button, int x, std::optional<int> sample) {
        // Cursor changes are drawn straight onto the plot's canvas through DrawOver, instead of
        // waiting for a full repaint.
        PaintBox1->DrawOver(
            [&](TraceCanvas& c) { PaintBox1MouseDown(m_analyzer, m_main.View.Plot, c, button, x, sample); });
        SyncFromCore();
    };
    PaintBox1->onMouseMove = [this](int x, std::optional<int> sample) {
        // Plain mouse moves matter only while a cursor is being dragged; hover text comes through
        // onHover.
        if (!m_main.View.Plot.Cursors.Dragging)
            return;
        PaintBox1->DrawOver([&](TraceCanvas& c) { PaintBox1MouseMove(m_analyzer, m_main.View.Plot, c, x, sample); });
        SyncFromCore();
    };
    PaintBox1->onMouseUp = [this](MouseButton button) { PaintBox1MouseUp(m_main.View.Plot, button); };
    PaintBox1->onSnap = [this](int x, int y) { return SnapSample(m_analyzer, m_main.View.Plot, x, y); };
    PaintBox1->onHover = [this](int x, int y) {
        m_hoverAt = QPoint(x, y);
        ShowHover(x, y, true);
    };
    PaintBox1->onLeave = [this] { m_hoverAt.reset(); };
    PaintBox1->onDoubleClick = [this] { colors1Click(); };
    // Each wheel notch is one step. For example, notches = -3 without Ctrl clicks MinusBt three
    // times, and each click refreshes through its own handler. With Ctrl, it calls WheelZoom(x,
    // false) three times and refreshes once afterwards.
    PaintBox1->onWheel = [this](int notches, int x, bool ctrl) {
        for (int i = 0; i < std::abs(notches); ++i) {
            if (ctrl)
                m_main.WheelZoom(x, notches > 0);
            else
                (notches > 0 ? PlusBt : MinusBt)->click();
        }
        if (ctrl)
            AfterViewChange();
    };
    // Gesture returns whether it consumed the event, which decides whether the plot handles it
    // further.
    PaintBox1->onGesture = [this](const QMouseEvent& event) { return Gesture(event); };

    // Builds an icon button wired to a member handler. Go gets the large icon. NoFocus keeps
    // keyboard focus, and so the shortcuts, off the buttons.
    auto button = [this](const char* name, const QString& hint, ButtonPicture picture, void (TMainForm::*handler)()) {
        auto* b = new QPushButton(m_client);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(PictureIcon(picture));
        b->setIconSize(picture == ButtonPicture::Go ? QSize(48, 40) : QSize(20, 18));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    Bevel1 = new QFrame(m_client);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    GoBt = button("GoBt", QStringLiteral("Začne vzorkovat"), ButtonPicture::Go, &TMainForm::GoBtClick);
    LeftBt = button("LeftBt", QStringLiteral("Posun doleva"), ButtonPicture::Left, &TMainForm::LeftBtClick);
    RightBt = button("RightBt", QStringLiteral("Posun doprava"), ButtonPicture::Right, &TMainForm::RightBtClick);
    PlusBt = button("PlusBt", QStringLiteral("Zvětšení"), ButtonPicture::Plus, &TMainForm::PlusBtClick);
    MinusBt = button("MinusBt", QStringLiteral("Zmenšení"), ButtonPicture::Minus, &TMainForm::MinusBtClick);
    ZoomSelBt = button("ZoomSelBt", QStringLiteral("Zvětšení vybrané části"), ButtonPicture::ZoomSel,
                       &TMainForm::ZoomSelBtClick);
    // Stop and Reset are text buttons built by hand, without a picture.
    StopBt = new QPushButton(QStringLiteral("Stop"), m_client);
    StopBt->setObjectName(QStringLiteral("StopBt"));
    StopBt->setToolTip(QStringLiteral("Zastaví vzorkování (Esc)"));
    StopBt->setFocusPolicy(Qt::NoFocus);
    connect(StopBt, &QPushButton::clicked, this, [this] { StopBtClick(); });
    ResetBt = new QPushButton(QStringLiteral("Reset"), m_client);
    ResetBt->setObjectName(QStringLiteral("ResetBt"));
    ResetBt->setToolTip(QStringLiteral("Zruší posuv a zoom"));
    ResetBt->setFocusPolicy(Qt::NoFocus);
    SetTextColor(ResetBt, Qt::red);
    connect(ResetBt, &QPushButton::clicked, this, [this] { ResetBtClick(); });

    times = new QGroupBox(QStringLiteral("kurzory"), m_client);
    times->setObjectName(QStringLiteral("times"));
    times->setToolTip(QStringLiteral("Časy definované kurzory"));
    // Every label gets this form as its event filter, so a press on any of them reaches timesClick
    // through eventFilter.
    auto label = [this](const char* name, const QString& text, QRect where) {
        auto* l = new QLabel(text, times);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        l->installEventFilter(this);
        return l;
    };
    Label3 = label("Label3", QStringLiteral("čas"), QRect(8, 17, 30, 17));
    Label6 = label("Label6", QStringLiteral("="), QRect(40, 17, 10, 17));
    DeltaTime = label("DeltaTime", Q(kUnknownText), QRect(56, 17, 77, 17));
    Label7 = label("Label7", QStringLiteral("frek."), QRect(8, 35, 30, 16));
    Label8 = label("Label8", QStringLiteral("="), QRect(40, 35, 10, 16));
    DeltaFreqz = label("DeltaFreqz", Q(kUnknownText), QRect(56, 35, 77, 16));
    // The read-outs change with every step of a cursor drag; painting their own background spares the
    // group box under them a repaint each time.
    for (QLabel* readOut : {DeltaTime, DeltaFreqz})
        readOut->setAutoFillBackground(true);
    times->installEventFilter(this);

    // A separate tool window owned by the form, placed beside it by PlaceMeasurePanel. Its
    // visibility follows Measure1.
    MeasurePanel = new QWidget(this, Qt::Tool);
    MeasurePanel->setObjectName(QStringLiteral("MeasurePanel"));
    MeasurePanel->setWindowTitle(QStringLiteral("Měření"));
    auto* measureLayout = new QVBoxLayout(MeasurePanel);
    MeasureSpan = new QLabel(MeasurePanel);
    MeasureSpan->setObjectName(QStringLiteral("MeasureSpan"));
    measureLayout->addWidget(MeasureSpan);
    // Eight columns, matching the eight MeasureRow fields that FillMeasurePanel writes in this
    // order.
    MeasureTable = new QTableWidget(0, 8, MeasurePanel);
    MeasureTable->setObjectName(QStringLiteral("MeasureTable"));
    MeasureTable->setHorizontalHeaderLabels({QStringLiteral("Kanál"), QStringLiteral("↑"), QStringLiteral("↓"),
                                             QStringLiteral("H min / max / průměr"),
                                             QStringLiteral("L min / max / průměr"), QStringLiteral("Perioda"),
                                             QStringLiteral("Frekvence"), QStringLiteral("Střída")});
    MeasureTable->verticalHeader()->hide();
    MeasureTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    measureLayout->addWidget(MeasureTable);
    HoverText = new QLabel(MeasurePanel);
    HoverText->setObjectName(QStringLiteral("HoverText"));
    measureLayout->addWidget(HoverText);
    // Closing the panel's own window switches the menu item off.
    MeasurePanel->installEventFilter(this);

    xlabel = new QLabel(Q(m_main.View.Plot.XLabel), m_client);
    xlabel->setObjectName(QStringLiteral("xlabel"));

    // Exactly three panels; SyncFromCore fills them from View.StatusPanels and resizeform sets
    // their widths.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusBar()->addWidget(panel);
        StatusPanels[static_cast<std::size_t>(i)] = panel;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    // Over the status bar while a capture shows its progress.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

void TMainForm::BuildKeys()
{
    // Going through the button's click lets a key run the same handler as the mouse, without
    // repeating the handler wiring.
    auto key = [this](QKeySequence sequence, QPushButton* target) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, target, [target] { target->click(); });
    };
    key(QKeySequence(Qt::Key_Plus), PlusBt);
    // The keypad plus and minus keys are distinct key sequences and need their own shortcuts.
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), PlusBt);
    key(QKeySequence(Qt::Key_Minus), MinusBt);
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), MinusBt);
    key(QKeySequence(Qt::Key_Left), LeftBt);
    key(QKeySequence(Qt::Key_Right), RightBt);
    key(QKeySequence(Qt::Key_Home), ResetBt);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // Esc stops a capture, else the decoding.
        if (StopBt->isEnabled())
            StopBt->click();
        else
            Decoding->CancelDecoding1Click();
    });
    // Binds keys that have no button behind them directly to a handler.
    auto call = [this](QKeySequence sequence, std::function<void()> handler) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, std::move(handler));
    };
    call(QKeySequence(Qt::Key_End), [this] { EndKey(); });
    call(QKeySequence(Qt::Key_PageDown), [this] { PageKey(true); });
    call(QKeySequence(Qt::Key_PageUp), [this] { PageKey(false); });
    // Period and comma jump to the next or previous edge; see EdgeKey.
    call(QKeySequence(Qt::Key_Period), [this] { EdgeKey(true); });
    call(QKeySequence(Qt::Key_Comma), [this] { EdgeKey(false); });
}

// Runs StartUp first. Only when it returns Run are the source controls started, the window frame
// clamped and applied, and the view options restored from the settings.
StartUpResult TMainForm::MainFormCreate(const StartUpOptions& options)
{
    // A start-up message parented to the hidden form would create its native window, and a top-level
    // window moved once created places its inner area, not its frame: the title bar would drift up by
    // its height on every start. Until the form is shown, messages stand alone.
    m_prompts.SetParentWidget(nullptr);
    const StartUpResult result = m_main.StartUp(options);
    m_prompts.SetParentWidget(this);
    // Any other start-up result is handed back without starting the sources or touching the
    // window.
    if (result != StartUpResult::Run)
        return result;
    Source->Start(SettingsFilePath(m_analyzer.State), m_analyzer.Settings);
    // Arguments given at start mean a capture may already be loaded, so the decoding side hears of
    // it.
    if (!options.Arguments.empty())
        Decoding->CaptureChanged();
    AnalyzerSettings& s = m_analyzer.Settings;
    // A huge or off-screen frame from the settings would leave the window unusable (and be saved again).
    // In 64 bits: the settings' numbers may be anything, and their sum must not overflow.
    const auto middle = [](int start, int extent) {
        // Example: start 2,000,000,000 with extent 1,000,000,000 gives 2,500,000,000, which is
        // clamped to INT_MAX instead of wrapping.
        const long long m = static_cast<long long>(start) + extent / 2;
        return static_cast<int>(
            std::clamp<long long>(m, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    const QPoint centre(middle(s.WindowLeft, s.WindowWidth), middle(s.WindowTop, s.WindowHeight));
    // screenAt returns null when the centre is off every screen; the primary screen is used then.
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    Rect frame{s.WindowLeft, s.WindowTop, s.WindowWidth, s.WindowHeight};
    if (screen) {
        const QRect area = screen->availableGeometry();
        frame = ClampFrame(frame, Rect{area.x(), area.y(), area.width(), area.height()});
    }
    // The clamped frame is written back, so the settings saved on close start from a usable frame.
    s.WindowLeft = frame.Left;
    s.WindowTop = frame.Top;
    s.WindowWidth = frame.Width;
    s.WindowHeight = frame.Height;
    // The frame is kept with the minimum size applied. Until the window is shown its decoration is
    // unknown, so the outer size is used as the inner size for now, and ApplyWantedFrame corrects
    // it later.
    m_wantedFrame =
        QRect(frame.Left, frame.Top, std::max(frame.Width, kMinFormWidth), std::max(frame.Height, kMinFormHeight));
    resize(m_wantedFrame.size());
    move(m_wantedFrame.topLeft());
    // The display choices as the settings keep them; the "Měření" panel opens beside the window once it is shown.
    ShowAllChanges1->setChecked(s.ShowAllChanges);
    ShowOverview1->setChecked(s.ShowOverview);
    {
        // The blocker keeps Measure1Click from opening the panel before the form exists on screen;
        // showEvent opens it instead.
        const QSignalBlocker quiet(Measure1);
        Measure1->setChecked(s.ShowMeasure);
    }
    resizeform();
    SyncFromCore();
    return result;
}

QSize TMainForm::Decoration() const
{
    // While the form is hidden its frame size is not known, so the decoration counts as zero and
    // callers such as ApplyWantedFrame wait.
    if (!isVisible())
        return QSize(0, 0);
    // Example: an outer frame of 1024x768 around an inner area of 1008x729 gives a decoration of
    // 16x39.
    return frameGeometry().size() - size();
}

QSize TMainForm::OuterSize() const
{
    return size() + Decoration();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Now that the window is shown, its decoration may be known, and the settings' outer frame can
    // be applied.
    ApplyWantedFrame();
    resizeform(); // the menu bar has its height only now
    // The panel was only checked in MainFormCreate; it is opened here, once there is a window
    // frame to place it beside.
    if (Measure1->isChecked() && !MeasurePanel->isVisible())
        Measure1Click(true);
    // A window manager may tell the frame's size only after the window is on the screen; the settings'
    // size is applied when it does, or not at all once the user had time to move the window.
    QTimer::singleShot(2000, this, [this] { m_wantedFrame = QRect(); });
}

// A move event may be the first to come after the window manager reports the frame.
void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    ApplyWantedFrame();
}

// Applies the remembered outer frame once, converting it to an inner size through Decoration.
void TMainForm::ApplyWantedFrame()
{
    // The settings hold the outer size, frame included.
    if (!m_wantedFrame.isValid() || Decoration() == QSize(0, 0))
        return;
    const QRect wanted = m_wantedFrame;
    // Cleared before resize and move, because those send resize and move events that call back
    // into this method; with an invalid frame those calls return at once.
    m_wantedFrame = QRect();
    // The minimum is the outer minimum less the decoration, so the whole frame never gets smaller
    // than kMinFormWidth by kMinFormHeight.
    setMinimumSize(kMinFormWidth - Decoration().width(), kMinFormHeight - Decoration().height());
    // Example: wanted 1000x700 with a decoration of 16x39 resizes the inner area to 984x661.
    resize(wanted.size() - Decoration());
    move(wanted.topLeft());
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ApplyWantedFrame();
    resizeform();
}

void TMainForm::resizeform()
{
    // The core lays out from the outer size, frame included, matching what the settings store.
    const QSize outer = OuterSize();
    const QSize deco = Decoration();
    setMinimumSize(kMinFormWidth - deco.width(), kMinFormHeight - deco.height());
    // Example: an outer width of 500, below kMinFormWidth, is raised to kMinFormWidth before the
    // decoration is subtracted.
    if (outer.width() < kMinFormWidth || outer.height() < kMinFormHeight)
        resize(std::max(outer.width(), kMinFormWidth) - deco.width(),
               std::max(outer.height(), kMinFormHeight) - deco.height());

    FormDesign design;
    design.AnnotationRowsHeight = DecodeRows->WantedHeight();
    FormLayout l;
    // The layout is computed while the plot's canvas is at hand; the annotation row height comes
    // from the current decode result.
    PaintBox1->DrawOver(
        [&](TraceCanvas& c) {
            l = pravex::resizeform(m_analyzer, m_main.View.Plot, c, outer.width(), outer.height(), design);
        },
        false);
    DecodeRows->setGeometry(ToQRect(l.AnnotationRows));
    // A zero height from the layout hides the annotation rows.
    DecodeRows->setVisible(l.AnnotationRows.Height > 0);
    // The label sizes itself to its text, as the unit changes between seconds and milliseconds.
    xlabel->move(l.xlabel.Left, l.xlabel.Top);
    xlabel->adjustSize();
    GoBt->setGeometry(ToQRect(l.GoBt));
    StopBt->setGeometry(ToQRect(l.StopBt));
    Bevel1->setGeometry(ToQRect(l.Bevel1));
    LeftBt->setGeometry(ToQRect(l.LeftBt));
    RightBt->setGeometry(ToQRect(l.RightBt));
    ResetBt->setGeometry(ToQRect(l.ResetBt));
    PlusBt->setGeometry(ToQRect(l.PlusBt));
    MinusBt->setGeometry(ToQRect(l.MinusBt));
    ZoomSelBt->setGeometry(ToQRect(l.ZoomSelBt));
    PaintBox1->setGeometry(ToQRect(l.PaintBox1));
    Overview1->setGeometry(ToQRect(l.Overview));
    // Shown or hidden from the settings here, so ShowOverview1Click only needs to call resizeform.
    Overview1->setVisible(m_analyzer.Settings.ShowOverview);
    times->setGeometry(ToQRect(l.times));
    // The progress bar lies in the client area below the menu, like the other controls.
    const int menu = m_client->y();
    ProgressBar1->setGeometry(ToQRect(l.ProgressBar1).translated(0, menu));
    // Decoding never runs beside a capture, so its status may share the capture progress bar's line.
    const QRect go = ToQRect(l.GoBt).translated(0, menu);
    Decoding->Place(
        QRect(l.times.Left, l.ProgressBar1.Top + menu, go.right() - l.times.Left + 1, l.ProgressBar1.Height));
    for (std::size_t i = 0; i < 3; ++i)
        StatusPanels[i]->setFixedWidth(std::max(0, l.StatusPanelWidths[i] - 6));
    // The bevel goes beneath the buttons drawn over it, and the axis label goes above the plot.
    Bevel1->lower();
    xlabel->raise();
    SyncFromCore();
}

void TMainForm::ShowDecodeResult(std::shared_ptr<const DecodeResult> result)
{
    // Both the annotation rows and the items window get the same shared result. The rows' wanted
    // height may change, so the form is laid out again.
    DecodeRows->SetResult(result);
    DecodedItemsForm->SetResult(std::move(result));
    resizeform();
}

void TMainForm::DecodedItems1Click()
{
    DecodedItemsForm->show();
    DecodedItemsForm->raise();
    DecodedItemsForm->activateWindow();
}

// Copies MainUnit's View into every widget. It is called after each action and each plot paint, so
// it must stay cheap. The measurement panel refills only when its span or capture changes.
void TMainForm::SyncFromCore()
{
    RefreshMeasurePanel();
    const MainView& v = m_main.View;
    for (std::size_t i = 0; i < 3; ++i)
        StatusPanels[i]->setText(Q(v.StatusPanels[i]));
    GoBt->setEnabled(v.GoEnabled);
    StopBt->setEnabled(v.Capturing);
    // While a capture runs, nothing may change the buffer or the port under it.
    Open1->setEnabled(!v.Capturing);
    // The source controls follow the capture state too, so the port cannot be changed mid-capture.
    Source->SetCapturing(v.Capturing);
    // Options needs both the dialogs and an idle capture; Options1Click checks the same again.
    Options1->setEnabled(m_dialogs != nullptr && !v.Capturing);
    const ZoomButtons& b = v.Plot.Buttons;
    PlusBt->setEnabled(b.Plus);
    MinusBt->setEnabled(b.Minus);
    LeftBt->setEnabled(b.Left);
    RightBt->setEnabled(b.Right);
    ZoomSelBt->setEnabled(b.ZoomSel);
    const ReadOuts& t = v.Plot.Times;
    for (QLabel* l : {Label3, Label6, Label7, Label8, DeltaTime, DeltaFreqz})
        l->setEnabled(t.Enabled);
    DeltaTime->setText(Q(t.DeltaTime));
    SetTextColor(DeltaTime, QColor::fromRgb(ToRgb(t.DeltaTimeColor)));
    DeltaFreqz->setText(Q(t.DeltaFreqz));
    // Only a changed label is resized; SyncFromCore runs on every paint.
    if (xlabel->text() != Q(m_main.View.Plot.XLabel)) {
        xlabel->setText(Q(m_main.View.Plot.XLabel));
        xlabel->adjustSize();
    }
}

void TMainForm::AfterViewChange()
{
    PaintBox1->Invalidate();
    SyncFromCore();
}

void TMainForm::PlusBtClick()
{
    m_main.PlusBtClick();
    AfterViewChange();
}

void TMainForm::MinusBtClick()
{
    m_main.MinusBtClick();
    AfterViewChange();
}

void TMainForm::LeftBtClick()
{
    m_main.LeftBtClick();
    AfterViewChange();
}

void TMainForm::RightBtClick()
{
    m_main.RightBtClick();
    AfterViewChange();
}

void TMainForm::ResetBtClick()
{
    m_main.ResetBtClick();
    AfterViewChange();
}

void TMainForm::ZoomSelBtClick()
{
    m_main.ZoomSelBtClick();
    AfterViewChange();
}

// ZoomToCursors and WholeCapture are the menu forms of the ZoomSel and Reset buttons and call the
// same MainUnit methods.
void TMainForm::ZoomToCursorsClick()
{
    m_main.ZoomSelBtClick();
    AfterViewChange();
}

void TMainForm::WholeCaptureClick()
{
    m_main.ResetBtClick();
    AfterViewChange();
}

void TMainForm::EndKey()
{
    m_main.EndKey();
    AfterViewChange();
}

void TMainForm::PageKey(bool forward)
{
    m_main.PageKey(forward);
    AfterViewChange();
}

void TMainForm::EdgeKey(bool forward)
{
    // The mouse position is taken in plot coordinates even when the mouse is outside the plot. The
    // form redraws only when JumpToEdge reports that the view moved.
    const QPoint at = PaintBox1->mapFromGlobal(QCursor::pos());
    if (m_main.JumpToEdge(at.y(), forward))
        AfterViewChange();
}

bool TMainForm::Gesture(const QMouseEvent& event)
{
    // The x position is rounded to a whole pixel column, which is the unit PanColumns and
    // ZoomToColumns take.
    const int x = qRound(event.position().x());
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        // Shift with the left button belongs to the cursors (they snap to an edge), so panning is
        // the middle button's.
        const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
        if (event.button() == Qt::MiddleButton)
            m_drag = Drag::Pan;
        else if (event.button() == Qt::LeftButton && ctrl)
            m_drag = Drag::Range;
        else
            return false;
        // The start column is kept for the range, and the last column is kept for the pan deltas.
        m_dragFrom = m_dragLast = x;
        if (m_drag == Drag::Range)
            PaintBox1->SetSelection(std::pair{x, x});
        return true;
    }
    case QEvent::MouseMove:
        if (m_drag == Drag::Pan && x != m_dragLast) {
            // Pans by the movement since the last event. For example, a move from 100 to 90 calls
            // PanColumns(-10).
            m_main.PanColumns(x - m_dragLast);
            m_dragLast = x;
            AfterViewChange();
        }
        // The range being chosen shows while the mouse drags it.
        if (m_drag == Drag::Range)
            PaintBox1->SetSelection(std::pair{m_dragFrom, x});
        // Moves are consumed only while a pan or range drag is under way.
        return m_drag != Drag::None;
    case QEvent::MouseButtonRelease: {
        const Drag drag = m_drag;
        m_drag = Drag::None;
        // The shown selection is cleared on any release, including one that ends a pan.
        PaintBox1->SetSelection(std::nullopt);
        // A click without a drag selects nothing.
        if (drag == Drag::Range && std::abs(x - m_dragFrom) > 2) {
            m_main.ZoomToColumns(m_dragFrom, x);
            AfterViewChange();
        }
        return drag != Drag::None;
    }
    default:
        return false;
    }
}

void TMainForm::timesClick()
{
    // A press on the cursor group box or any label in it arrives here through eventFilter.
    m_main.timesClick();
    AfterViewChange();
}

void TMainForm::GoBtClick()
{
    // A disabled Go, a worker still running or a refusal from BeginCapture each leave things as
    // they are, so a second click cannot start a second thread.
    if (!GoBt->isEnabled() || m_worker || !m_main.BeginCapture())
        return;
    // The decoding side hears of a capture before it starts, as OpenFile does before loading.
    Decoding->CaptureStarting();
    SyncFromCore();
    // Reset before the thread starts; a stop left set from the previous run would end the new one
    // at once.
    m_stop = false;
    // RunCapture runs on the worker and polls m_stop; it reports progress through ProgressChanged,
    // which hops back to this thread.
    m_worker = QThread::create([this] { m_main.RunCapture(&m_stop); });
    // finished is emitted on the worker thread. Because this form lives on the window's thread,
    // the automatic connection queues CaptureFinished there.
    connect(m_worker, &QThread::finished, this, &TMainForm::CaptureFinished);
    m_worker->start();
}

void TMainForm::StopBtClick()
{
    m_stop = true;
}

void TMainForm::CaptureFinished()
{
    if (!m_worker)
        return; // already taken over by StopCaptureAndWait
    // Called directly from StopCaptureAndWait, the thread may still run; wait() joins it before
    // deletion, since a running QThread must not be destroyed.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // FinishCapture runs only after the join, so the core's capture state is never touched by both
    // threads at once.
    m_main.FinishCapture();
    Decoding->CaptureChanged();
    ProgressBar1->hide();
    PaintBox1->Invalidate();
    SyncFromCore();
}

void TMainForm::StopCaptureAndWait()
{
    if (!m_worker)
        return;
    m_stop = true;
    CaptureFinished();
}

void TMainForm::OpenFile(const QString& path)
{
    // Loading a file would replace the buffer under a running capture, so it is refused then.
    if (m_main.View.Capturing)
        return;
    // The decoding side is told before the buffer changes and again after, the same pairing as a
    // capture.
    Decoding->CaptureStarting();
    m_main.OpenCapture(path.toStdString());
    Decoding->CaptureChanged();
    PaintBox1->Invalidate();
    SyncFromCore();
}

void TMainForm::Open1Click()
{
    if (m_main.View.Capturing)
        return;
    // Other analyzers' sessions and dumps open too.
    QFileDialog dialog(this, QStringLiteral("Otevřít soubor *.pvx"), QString(),
                       kPvxFilter + QStringLiteral(";;relace sigrok (*.sr);;Value Change Dump (*.vcd)"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts a typed name that does not exist; OpenCapture is left to deal with it.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenFile(dialog.selectedFiles().constFirst());
}

void TMainForm::Export1Click()
{
    const QString vcd = QStringLiteral("Value Change Dump (*.vcd)");
    const QString sigrok = QStringLiteral("relace sigrok (*.sr)");
    QFileDialog dialog(this, QStringLiteral("Exportovat záznam"), QString(), vcd + QStringLiteral(";;") + sigrok);
    dialog.setObjectName(QStringLiteral("ExportDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vcd"));
    // The default suffix follows the chosen filter. For example, a name of trace under the sigrok
    // filter is saved as trace.sr.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, sigrok](const QString& filter) {
        dialog.setDefaultSuffix(filter == sigrok ? QStringLiteral("sr") : QStringLiteral("vcd"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Overwrite confirmation is switched off in the dialog, so any such question is left to
    // MainUnit's Export1Click.
    m_main.Export1Click(dialog.selectedFiles().constFirst().toStdString());
}

void TMainForm::Measure1Click(bool on)
{
    // The choice goes into the settings, so the panel reopens on the next start; see
    // MainFormCreate and showEvent.
    m_analyzer.Settings.ShowMeasure = on;
    if (!on) {
        MeasurePanel->hide();
        return;
    }
    // Resets the cached span so FillMeasurePanel does not skip filling when the span is unchanged.
    m_measuredSpan = {-1, -1};
    FillMeasurePanel();
    PlaceMeasurePanel();
    MeasurePanel->show();
}

void TMainForm::PlaceMeasurePanel()
{
    // Sized to its columns and rows, so that none is cut; the frame is taken to be the main window's.
    const QMargins margins = MeasurePanel->layout()->contentsMargins();
    const int spacing = MeasurePanel->layout()->spacing();
    const int frame = 2 * MeasureTable->frameWidth();
    // The height of every row is summed, so the panel's height follows how many rows
    // FillMeasurePanel wrote.
    int rows = 0;
    for (int r = 0; r < MeasureTable->rowCount(); ++r)
        rows += MeasureTable->rowHeight(r);
    const int line = MeasurePanel->fontMetrics().height();
    // A few pixels spare: a table exactly as large as its contents may still show a scroll bar.
    constexpr int kSpare = 4;
    const int width =
        std::max(MeasureTable->horizontalHeader()->length() + frame + kSpare, MeasureSpan->sizeHint().width()) +
        margins.left() + margins.right();
    // The height stacks the span line, the table header, the rows, the frame and the hover line,
    // plus the layout's two gaps. Each text line counts at least one font line even while it is
    // empty.
    const int height = margins.top() + margins.bottom() + std::max(MeasureSpan->sizeHint().height(), line) +
                       MeasureTable->horizontalHeader()->sizeHint().height() + rows + frame + kSpare +
                       std::max(HoverText->sizeHint().height(), line) + 2 * spacing;
    const QSize deco = Decoration();
    const QRect window = frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(window.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, an empty area is passed to PlaceBeside.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const Rect place = PlaceBeside(Rect{window.x(), window.y(), window.width(), window.height()}, width + deco.width(),
                                   height + deco.height(), Rect{area.x(), area.y(), area.width(), area.height()});
    // PlaceBeside returns an outer frame, so the decoration is subtracted again for resize.
    MeasurePanel->resize(place.Width - deco.width(), place.Height - deco.height());
    MeasurePanel->move(place.Left, place.Top);
}

void TMainForm::RefreshMeasurePanel()
{
    // A hidden or not yet built panel is left stale; Measure1Click refills it before showing it.
    if (MeasurePanel == nullptr || !MeasurePanel->isVisible())
        return;
    FillMeasurePanel();
}

void TMainForm::FillMeasurePanel()
{
    const SampleSpan span = PanelSpan(m_analyzer, m_main.View.Plot);
    // The cache is keyed by the span and CaptureSerial, so a new capture over the same span still
    // refills.
    if (span == m_measuredSpan && m_measuredSerial == m_analyzer.State.CaptureSerial)
        return;
    m_measuredSpan = span;
    m_measuredSerial = m_analyzer.State.CaptureSerial;
    // End is exclusive. With 1000 samples, span 0..1000 counts as the whole capture, and span
    // 10..20 shows samples 10 to 19.
    const bool whole = span.First == 0 && span.End == CaptureSamples::Of(m_analyzer).Size();
    MeasureSpan->setText(whole ? QStringLiteral("Celý záznam (%1 vzorků)").arg(span.End - span.First)
                               : QStringLiteral("Mezi kurzory: vzorky %1 až %2").arg(span.First).arg(span.End - 1));
    const auto rows = MeasureRows(m_analyzer, span);
    MeasureTable->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const MeasureRow& row = rows[static_cast<std::size_t>(r)];
        int c = 0;
        // The fields are taken in the order of the header labels set in BuildControls.
        for (const std::string* text :
             {&row.Name, &row.Rising, &row.Falling, &row.High, &row.Low, &row.Period, &row.Frequency, &row.Duty})
            MeasureTable->setItem(r, c++, new QTableWidgetItem(Q(*text)));
    }
    MeasureTable->resizeColumnsToContents();
}

void TMainForm::ShowHover(int x, int y, bool tip)
{
    const auto text = pravex::HoverText(m_analyzer, m_main.View.Plot, x, y);
    // The panel's hover line is always updated, and cleared when the core has no text for this
    // point.
    HoverText->setText(text ? Q(*text) : QString());
    // Calls from a paint (tip false) only refresh a tooltip that is already visible, rather than
    // popping one up because the view moved.
    if (!tip && !QToolTip::isVisible())
        return;
    if (text)
        QToolTip::showText(PaintBox1->mapToGlobal(QPoint(x, y)), Q(*text), PaintBox1);
    else
        QToolTip::hideText();
}

void TMainForm::ShowOverview1Click(bool on)
{
    m_analyzer.Settings.ShowOverview = on;
    // resizeform reads ShowOverview from the settings, so setting it first is what makes the strip
    // appear or vanish.
    resizeform();
}

void TMainForm::ShowAllChanges1Click(bool on)
{
    m_analyzer.Settings.ShowAllChanges = on;
    // The setting is read when the plot paints; nothing else changes.
    PaintBox1->Invalidate();
}

void TMainForm::Saveas1Click()
{
    // Only the pvx format is offered for saving; other formats go through Export1Click.
    QFileDialog dialog(this, QStringLiteral("Uložit soubor jako *.pvx"), QString(), kPvxFilter);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is the program's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pvx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_main.Saveas1Click(dialog.selectedFiles().constFirst().toStdString());
}

void TMainForm::Options1Click()
{
    // Re-checks the capture state, since a shortcut or a stale enabled state could still reach
    // here mid-capture.
    if (!m_dialogs || m_main.View.Capturing)
        return;
    m_dialogs->OpenGeneral();
    // The options may change what the plot draws and what the controls show, so both are
    // refreshed.
    PaintBox1->Invalidate();
    SyncFromCore();
}

void TMainForm::colors1Click()
{
    if (!m_dialogs)
        return;
    m_dialogs->OpenColors();
    // Colours and names affect only the plot, so a repaint is enough.
    PaintBox1->Invalidate();
}

void TMainForm::About1Click()
{
    if (m_dialogs)
        m_dialogs->OpenAbout();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Unchecking fires toggled, so Measure1Click hides the panel and stores the choice.
    if (watched == MeasurePanel && event->type() == QEvent::Close)
        Measure1->setChecked(false);
    // A press on the cursor group box or on one of its labels is consumed here, so the labels
    // never handle it themselves.
    if (event->type() == QEvent::MouseButtonPress && (watched == times || watched->parent() == times)) {
        timesClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // m_closed makes the shutdown run once, even if closeEvent arrives more than once.
    if (!m_closed) {
        m_closed = true;
        // The capture is stopped and joined first, then the decoding side is told, and only then
        // does ShutDown run with no worker left.
        StopCaptureAndWait();
        Decoding->CaptureStarting();
        AnalyzerSettings& s = m_analyzer.Settings;
        // The outer frame is saved, the same form that MainFormCreate clamps and ApplyWantedFrame
        // applies.
        const QRect frame = frameGeometry();
        s.WindowLeft = frame.x();
        s.WindowTop = frame.y();
        s.WindowWidth = frame.width();
        s.WindowHeight = frame.height();
        m_main.ShutDown();
    }
    event->accept();
}

namespace {

// Only the first URL counts. It must be a local file ending in .pvx (in any case) or one that
// IsImportedFile accepts; an empty string means reject.
QString DroppedCapture(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return {};
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile() || !(url.toLocalFile().endsWith(QStringLiteral(".pvx"), Qt::CaseInsensitive) ||
                                IsImportedFile(url.toLocalFile().toStdString())))
        return {};
    return url.toLocalFile();
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag whose path is not accepted is left unaccepted, so the drop is refused.
    if (!DroppedCapture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (OpenDropped(event->mimeData()))
        event->acceptProposedAction();
}

// Returns true for any acceptable path, even when OpenFile then does nothing because a capture is
// running.
bool TMainForm::OpenDropped(const QMimeData* mime)
{
    const QString path = DroppedCapture(mime);
    if (path.isEmpty())
        return false;
    OpenFile(path);
    return true;
}

} // namespace pravex
