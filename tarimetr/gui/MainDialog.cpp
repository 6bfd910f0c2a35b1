/*
 * Shows the frameless, always-on-top measuring strip and forwards each user action to the window
 * unit; Apply handles the WindowActions the unit returns. Apply first copies the unit's view into
 * the controls through Mirror, then resizes, raises, posts follow-up commands, starts background
 * work and opens modal dialogs as the actions ask. A timer drives Tick, which also collects a
 * finished version check. A log read runs on its own thread and posts its result back as a queued
 * call, which is matched by serial. The strip is dragged with the left button and shows the tray
 * menu on a context-menu request.
 */
#include <tarimetr/MainDialog.h>

#include <tarimetr/BillingPeriodDialog.h>
#include <tarimetr/DialogLayout.h>
#include <tarimetr/HistoryWindow.h>
#include <tarimetr/LinkDialog.h>
#include <tarimetr/NoticesDialog.h>
#include <tarimetr/TariffDialog.h>
#include <tarimetr/VersionCheck.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QSocketNotifier>

#include <atomic>
#include <thread>

namespace tarimetr {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// The greeting banner: yellow text on pure blue inside a one-pixel outline.
class GreetingBanner final : public QWidget
{
public:
    explicit GreetingBanner(QWidget* parent) : QWidget(parent)
    {
        // Drawn only: a click goes to the window, as on a disabled control.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 0, 255));
        // A rectangle drawn with a one-pixel pen covers one extra pixel right and below, so it is
        // shrunk by one to keep the whole outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 255, 0));
        // Indents the text by one average character width from the outline. The text area still
        // runs to the right edge.
        const int x = fontMetrics().averageCharWidth();
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

public:
    void SetText(const QString& text)
    {
        // Mirror sets the greeting on every Apply, so it repaints only on a real change.
        if (text != m_text) {
            m_text = text;
            update();
        }
    }

private:
    QString m_text;
};

/// The budget spent as a thin bar under the price: blue while within it, red once crossed.
class BudgetBar final : public QWidget
{
public:
    explicit BudgetBar(QWidget* parent) : QWidget(parent)
    {
        // Drawn only: a press drags the window as anywhere on the strip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The permille is the fraction of the budget spent, where 1000 is the whole budget. It
    // repaints only when the value or the crossed flag changes.
    void Set(int permille, bool crossed)
    {
        if (permille != m_permille || crossed != m_crossed) {
            m_permille = permille;
            m_crossed = crossed;
            update();
        }
    }
    int Permille() const { return m_permille; }
    bool Crossed() const { return m_crossed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(200, 200, 200));
        // For example, a bar 120 pixels wide at 250 permille fills 30 pixels, and the rest stays
        // grey.
        const int filled = width() * m_permille / 1000;
        p.fillRect(QRect(0, 0, filled, height()), m_crossed ? QColor(220, 0, 0) : QColor(0, 0, 255));
    }

private:
    int m_permille = 0;
    bool m_crossed = false;
};

/// The contact address drawn as a link in blue.
class MailLink final : public QAbstractButton
{
public:
    explicit MailLink(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Takes no focus, so clicking the address does not pull focus away from an edit.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A long address is drawn smaller rather than cut off.
        QFont f = font();
        // Steps down one point at a time to a floor of 6 points. At 6 points the text is drawn
        // even if it is still wider.
        while (f.pointSize() > 6 && QFontMetrics(f).horizontalAdvance(text()) > width())
            f.setPointSize(f.pointSize() - 1);
        p.setFont(f);
        p.setPen(QColor(0, 0, 255));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QLabel* Static(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
               bool sunken = false)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    // Read-outs are sunken panels, while plain captions have no frame.
    if (sunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Neither default nor auto-default, so Enter in a number edit presses no button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLineEdit* NumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Accepts up to nine digits, which always fits an int, and accepts an empty text too. Signs
    // and spaces cannot be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setAlignment(Qt::AlignLeft);
    return edit;
}

void SetChecked(QCheckBox* box, bool on)
{
    // Blocks signals so that mirroring the view sends nothing back into the unit.
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void SetText(QLabel* label, const std::string& text)
{
    const QString q = Q(text);
    // Skips an unchanged text so that a tick does not relayout or repaint every label.
    if (label->text() != q)
        label->setText(q);
}

/// A read-out whose text outgrows its place (ten hours and more) takes a smaller font, so that it
/// is never clipped.
void FitText(QLabel* label, const QFont& base)
{
    QFont font = base;
    // Leaves two pixels of slack inside the frame. The size then drops half a point per step down
    // to 4 points.
    const int room = label->contentsRect().width() - 2;
    while (font.pointSizeF() > 4 && QFontMetrics(font).horizontalAdvance(label->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    // The font is recomputed from the base on every call, so a shorter text grows back to full
    // size. Comparing first avoids a relayout when the font is the same.
    if (font != label->font())
        label->setFont(font);
}

/// An edit's text only when it differs, so the cursor stays where the user put it.
void SetText(QLineEdit* edit, const std::string& text)
{
    const QString q = Q(text);
    if (edit->text() != q) {
        // Blocking keeps textChanged from reaching the unit's edit handlers and starting a nested
        // Apply while mirroring.
        const QSignalBlocker block(edit);
        edit->setText(q);
    }
}

} // namespace

QIcon TarimetrIcon()
{
    // Draws a yellow circle with a black rim and two blue hands from the centre, on a transparent
    // 32 by 32 pixmap.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(QColor(0, 0, 255), 3));
    p.drawLine(QPointF(16, 16), QPointF(16, 7));
    p.drawLine(QPointF(16, 16), QPointF(23, 16));
    p.end();
    return QIcon(pixmap);
}

/// A version check running off the window's thread. It owns what it uses, so that closing the window
/// need not wait for a name lookup that can take half a minute.
struct VersionCheckJob
{
    // Stored with release after result is written, and read with acquire before result is read, so
    // a true value means result is complete.
    std::atomic<bool> done{false};
    // Read only after done is true.
    int result = 0;
};

/// A reading of the log off the window's thread: the window is on screen and answers at once, however
/// long the log. A close stops it and waits for its thread.
struct LogReadJob
{
    std::atomic<bool> stop{false};
    // Copied from the request. A posted result whose serial no longer matches is ignored.
    std::uint64_t serial = 0;
    std::thread thread;
};

MainDialog::MainDialog(MainWindowUnit& unit, std::shared_ptr<HttpClient> http, HistoryUnit* history, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_unit(unit),
      m_http(std::move(http)), m_history(history), m_units(DialogFont())
{
    setObjectName(QStringLiteral("HLAVNIDIALOG"));
    setWindowTitle(QStringLiteral("Tarimetr"));
    setWindowIcon(TarimetrIcon());
    setFont(DialogFont());
    // Rebuilt from the window's own font once it is set. Every Place call and MeasureHeights use
    // these units.
    m_units = qtgui::DialogUnits(font());
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &MainDialog::Tick);
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    connect(m_trayMenu, &QMenu::aboutToShow, this, &MainDialog::FillTrayMenu);
    // Controls must exist before MeasureHeights reads their geometry, and before Apply's Mirror
    // writes into them.
    BuildControls();
    MeasureHeights();
    Apply(m_unit.Start());
}

MainDialog::~MainDialog()
{
    // Stops the timer so that no Tick runs during teardown. StopLogRead then waits for the reader
    // thread, which uses this window.
    m_tick.stop();
    StopLogRead();
}

void MainDialog::StartLogRead(const AnalysisPanel::ReadRequest& request)
{
    // Only one read runs at a time. An earlier one is stopped and joined first, so its job and
    // serial are gone before the new one starts.
    StopLogRead();
    m_logRead = std::make_unique<LogReadJob>();
    LogReadJob* job = m_logRead.get();
    job->serial = request.serial;
    // Path and serial are captured by value. The job pointer stays valid because the job is reset
    // only after this thread is joined.
    job->thread = std::thread([this, job, path = request.path, serial = request.serial] {
        // The stop flag is handed to ReadLog so that a stop can end a long read early.
        auto reading = std::make_shared<LogReading>(ReadLog(path, &job->stop));
        // A stopped read posts nothing, and its result is dropped.
        if (job->stop.load())
            return;
        // Posted to the window; the window's end waits for this thread, so `this` is still there.
        QMetaObject::invokeMethod(
            this,
            [this, reading, serial] {
                // A serial mismatch means a newer read has replaced this one.
                if (m_logRead == nullptr || m_logRead->serial != serial)
                    return; // stopped since
                // The thread has already posted this call and only returns afterwards, so this
                // join waits at most for that return.
                m_logRead->thread.join();
                m_logRead.reset();
                Apply(m_unit.OnLogRead(std::move(*reading), serial));
            },
            Qt::QueuedConnection);
    });
}

void MainDialog::WatchLinks(LinkMonitor& monitor)
{
    // Replaces any earlier notifier. The monitor is captured by reference, so it must outlive this
    // window or the next WatchLinks call.
    delete m_links;
    m_links = new QSocketNotifier(monitor.Descriptor(), QSocketNotifier::Read, this);
    connect(m_links, &QSocketNotifier::activated, this, [this, &monitor] {
        for (const LinkNotice& notice : monitor.ReadNotices())
            LinkNoticed(notice);
    });
}

void MainDialog::StopLogRead()
{
    if (m_logRead == nullptr)
        return;
    // The flag is set before the join so that the reader can end early instead of finishing the
    // whole log.
    m_logRead->stop.store(true);
    if (m_logRead->thread.joinable())
        m_logRead->thread.join();
    m_logRead.reset();
}

void MainDialog::BuildControls()
{
    const qtgui::DialogUnits& u = m_units;

    // Group boxes first, so the controls inside lie above them; a press on one drags the window.
    for (QGroupBox* box :
         {Place(new QGroupBox(this), u, 0, 3, 12, 95, 74), Place(new QGroupBox(this), u, 0, 3, 122, 189, 109)})
        box->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_holiday = Place(new QCheckBox(QStringLiteral("svátek"), this), u, 1012, 7, 0, 33, 10);
    m_countdown = Place(Static(QStringLiteral(" 0:00"), this, Qt::AlignCenter, true), u, 1016, 42, 0, 22, 10);
    m_elapsed = Place(Static(QStringLiteral("0:00:00"), this, Qt::AlignCenter, true), u, 1009, 65, 0, 27, 10);
    m_price = Place(Static(QStringLiteral("  0,00"), this, Qt::AlignRight | Qt::AlignVCenter), u, 1010, 94, 0, 22, 10);
    Place(Static(QStringLiteral("Kč"), this), u, 0, 119, 0, 9, 10);
    m_startStop = Place(Button(QStringLiteral("Start"), this), u, 1001, 131, 0, 26, 10);
    // Along the bottom of the price and its "Kč", shown only with a budget followed.
    m_budgetBar = Place(new BudgetBar(this), u, 0, 94, 0, 34, 10);
    m_budgetBar->setObjectName(QStringLiteral("budgetBar"));
    // Squeezed to a three-pixel strip on the row's bottom edge. For example, a box from y 0 with
    // height 20 has bottom 19, so the bar takes rows 17 to 19.
    m_budgetBar->setGeometry(m_budgetBar->x(), m_budgetBar->geometry().bottom() - 2, m_budgetBar->width(), 3);
    // Stays hidden until Mirror sees a budget text.
    m_budgetBar->hide();
    auto* info = Place(Button(QStringLiteral("Info"), this), u, 1005, 157, 0, 26, 10);
    auto* close = Place(Button(QStringLiteral("X"), this), u, 1007, 183, 0, 12, 10);

    Place(Static(QStringLiteral("Tarimetr  2002.12.15\n\nStopky a kalkulačka ceny\nvytáčeného připojení\nHalvendor"),
                 this, Qt::AlignHCenter | Qt::AlignTop),
          u, 0, 7, 23, 87, 43);
    // The address is a setting and may be longer than the template's 54 units: the link keeps its
    // centre and may use the group box's inner width.
    auto* mail = Place(new MailLink(this), u, 1030, 7, 68, 87, 9);
    auto* newest = Place(
        Static(QStringLiteral("Nejnovější verzi programu najdete na www stránce!"), this, Qt::AlignLeft | Qt::AlignTop),
        u, 0, 109, 14, 84, 23);
    // The sans font is wider than the one the template was drawn for: a point smaller, the three
    // lines fit above the "WWW" button.
    QFont small = font();
    small.setPointSize(7);
    newest->setFont(small);
    newest->setWordWrap(true);
    auto* www = Place(Button(QStringLiteral("WWW"), this), u, 1017, 117, 38, 31, 14);
    auto* picture = Place(new QLabel(this), u, 0, 161, 34, 20, 20);
    picture->setPixmap(TarimetrIcon().pixmap(picture->size()));
    m_tariff = Place(Button(QStringLiteral("Cenový program"), this), u, 1024, 101, 56, 92, 14);
    m_banner = Place(new GreetingBanner(this), u, 1026, 101, 74, 92, 14);
    // Disabled and transparent to the mouse, so the banner only shows text.
    m_banner->setEnabled(false);

    m_alert = Place(new QCheckBox(QStringLiteral("Zvukový signál"), this), u, 1023, 7, 90, 61, 10);
    m_alertBefore = Place(Static(QStringLiteral("každých"), this), u, 1038, 69, 90, 28, 10);
    m_alertPeriod = Place(NumberEdit(this), u, 1025, 100, 89, 24, 12);
    m_alertAfter = Place(Static(QStringLiteral("minut"), this), u, 1037, 127, 90, 25, 10);
    m_checkVersion = Place(new QCheckBox(QStringLiteral("Každé tři měsíce kontrolovat existenci nové verze"), this), u,
                           1004, 7, 101, 172, 10);
    m_logging = Place(new QCheckBox(QStringLiteral("Informace o připojení zapisovat do souboru"), this), u, 1000, 7,
                      112, 151, 10);
    // The logging box's text ends well before its place does: the button fits beside it.
    auto* link = Place(Button(QStringLiteral("Linka..."), this), u, 0, 161, 111, 32, 11);
    link->setObjectName(QStringLiteral("link"));

    Place(Static(QStringLiteral("Roky"), this), u, 0, 7, 131, 48, 12);
    m_years = PlaceList(new QComboBox(this), u, 1002, 59, 131, 59);
    m_totalTime = Place(Static(QStringLiteral("0:00:00"), this, Qt::AlignRight | Qt::AlignVCenter, true), u, 1019, 136,
                        129, 51, 10);
    m_chargedTime = Place(Static(QStringLiteral("0:00:00"), this, Qt::AlignRight | Qt::AlignVCenter, true), u, 1022,
                          136, 140, 51, 10);
    m_totalPrice = Place(Static(QStringLiteral("0,00 Kč"), this, Qt::AlignRight | Qt::AlignVCenter, true), u, 1011, 136,
                         151, 51, 10);
    auto* months = Place(Button(QStringLiteral("Měsíce"), this), u, 1033, 27, 152, 28, 12);
    m_months = PlaceList(new QComboBox(this), u, 1003, 59, 152, 59);
    auto* lastMonth = Place(Button(QStringLiteral("Minulý měsíc"), this), u, 1013, 137, 165, 50, 14);
    Place(Static(QStringLiteral("Dny v týdnu"), this), u, 0, 7, 173, 48, 12);
    m_weekdays = PlaceList(new QComboBox(this), u, 1006, 59, 173, 59);
    auto* thisMonth = Place(Button(QStringLiteral("Tento měsíc"), this), u, 1015, 137, 181, 50, 14);
    Place(Static(QStringLiteral("Časová pásma"), this), u, 0, 7, 194, 48, 12);
    m_bands = PlaceList(new QComboBox(this), u, 1008, 59, 194, 59);
    auto* reload = Place(Button(QStringLiteral("Znovu načíst"), this), u, 1018, 137, 197, 50, 14);
    m_short =
        Place(new QCheckBox(QStringLiteral("Nezapisovat krátká spojení do délky"), this), u, 1020, 7, 216, 128, 10);
    m_shortLimit = Place(NumberEdit(this), u, 1021, 138, 214, 24, 12);
    Place(Static(QStringLiteral("sekund"), this), u, 0, 163, 215, 24, 8);

    connect(m_startStop, &QPushButton::clicked, this, [this] { Apply(m_unit.OnStartStop()); });
    connect(info, &QPushButton::clicked, this, [this] { Apply(m_unit.OnInfo()); });
    // Goes through this class's reject, so the unit decides whether and how to close.
    connect(close, &QPushButton::clicked, this, &MainDialog::reject);
    connect(m_holiday, &QCheckBox::clicked, this, [this] { Apply(m_unit.OnHoliday()); });
    connect(mail, &QAbstractButton::clicked, this, [this] { Apply(m_unit.OnMail()); });
    connect(www, &QPushButton::clicked, this, [this] { Apply(m_unit.OnWww()); });
    connect(m_tariff, &QPushButton::clicked, this, [this] { Apply(m_unit.OnTariff()); });
    connect(m_alert, &QCheckBox::clicked, this, [this] { Apply(m_unit.OnAlert()); });
    // textChanged fires on each keystroke, including when the edit is empty. The unit gets the raw
    // digits.
    connect(m_alertPeriod, &QLineEdit::textChanged, this,
            [this](const QString& text) { Apply(m_unit.OnAlertMinutesEdited(text.toStdString())); });
    connect(m_checkVersion, &QCheckBox::clicked, this, [this] { Apply(m_unit.OnCheckVersion()); });
    connect(m_logging, &QCheckBox::clicked, this, [this] { Apply(m_unit.OnLogging()); });
    connect(link, &QPushButton::clicked, this, [this] { Apply(m_unit.OnLinkOptions()); });
    // Index changes made while mirroring still arrive here unless the Select helper blocks them.
    connect(m_years, &QComboBox::currentIndexChanged, this, [this](int i) { Apply(m_unit.OnYearSelected(i)); });
    connect(m_months, &QComboBox::currentIndexChanged, this, [this](int i) { Apply(m_unit.OnMonthSelected(i)); });
    connect(m_weekdays, &QComboBox::currentIndexChanged, this, [this](int i) { Apply(m_unit.OnWeekdaySelected(i)); });
    connect(m_bands, &QComboBox::currentIndexChanged, this, [this](int i) { Apply(m_unit.OnBandSelected(i)); });
    connect(lastMonth, &QPushButton::clicked, this, [this] { Apply(m_unit.OnLastMonth()); });
    connect(thisMonth, &QPushButton::clicked, this, [this] { Apply(m_unit.OnThisMonth()); });
    connect(reload, &QPushButton::clicked, this, [this] { Apply(m_unit.OnReload()); });
    connect(m_short, &QCheckBox::clicked, this, [this] { Apply(m_unit.OnShort()); });
    connect(m_shortLimit, &QLineEdit::textChanged, this,
            [this](const QString& text) { Apply(m_unit.OnShortLimitEdited(text.toStdString())); });
    connect(months, &QPushButton::clicked, this, [this] { Apply(m_unit.OnMonths()); });

    // The lists that never change.
    const QSignalBlocker b1(m_months), b2(m_weekdays), b3(m_bands);
    // Adding the first item to an empty combo box changes its current index; the blockers above
    // keep that from reaching the unit during construction.
    for (const std::string& e : MonthListEntries())
        m_months->addItem(Q(e));
    for (const std::string& e : WeekdayListEntries())
        m_weekdays->addItem(Q(e));
    for (const std::string& e : BandListEntries())
        m_bands->addItem(Q(e));
}

void MainDialog::MeasureHeights()
{
    // The width of 195 and the full height of 233 are dialog units turned into pixels for the
    // current font.
    const int width = m_units.X(195);
    m_fullHeight = m_units.Y(233);
    // The child named c1007 marks the compact height, which is the strip down to that button's
    // bottom edge.
    const QRect closeRect = findChild<QPushButton*>(QStringLiteral("c1007"))->geometry();
    m_compactHeight = closeRect.y() + closeRect.height();
    // The height without the statistics ends three pixels below the logging box.
    m_noLogHeight = m_logging->geometry().y() + m_logging->geometry().height() + 3;

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the fallback makes x come out at 0. On a 1920-pixel screen with a
    // 390-pixel strip, the strip sits at x 1450.
    const int screenWidth = screen != nullptr ? screen->geometry().width() : width + 80;
    move(screenWidth - width - 80, 0);
    // The strip starts compact, and Apply changes the height only when the actions ask for a
    // resize.
    setFixedSize(width, m_compactHeight);
}

int MainDialog::HeightOf(WindowHeight height) const
{
    switch (height) {
    case WindowHeight::Compact:
        return m_compactHeight;
    case WindowHeight::NoLog:
        return m_noLogHeight;
    case WindowHeight::Full:
        break;
    }
    // Full falls through to here, and so does any other value.
    return m_fullHeight;
}

void MainDialog::Mirror()
{
    const MainWindowView& v = m_unit.view;
    SetChecked(m_holiday, v.holiday);
    SetText(m_countdown, v.countdown);
    SetText(m_elapsed, v.elapsed);
    FitText(m_elapsed, font());
    SetText(m_price, v.price);
    // m_budgetBar is created as a BudgetBar in BuildControls, and this cast relies on that.
    static_cast<BudgetBar*>(m_budgetBar)->Set(v.budgetPermille, v.budgetCrossed);
    // The bar shows only while the budget text is non-empty. The same text serves as the price's
    // tooltip.
    m_budgetBar->setVisible(!v.budget.empty());
    m_price->setToolTip(Q(v.budget));
    m_startStop->setText(Q(v.startStop));
    m_alertPeriod->setEnabled(v.editsEnabled);
    m_shortLimit->setEnabled(v.editsEnabled);

    m_tariff->setText(Q(v.tariffCaption));
    static_cast<GreetingBanner*>(m_banner)->SetText(Q(v.greeting));
    // The mail link is found by its object name, since no member holds it.
    findChild<QAbstractButton*>(QStringLiteral("c1030"))->setText(Q(v.mailAddress));
    SetChecked(m_alert, v.alert);
    SetText(m_alertBefore, v.alertBefore);
    SetText(m_alertAfter, v.alertAfter);
    SetText(m_alertPeriod, v.alertMinutes);
    SetChecked(m_checkVersion, v.checkVersion);
    SetChecked(m_logging, v.logging);

    MirrorEntries(m_years, m_shownYears, v.years);
    Select(m_years, v.yearSel);
    Select(m_months, v.monthSel);
    Select(m_weekdays, v.weekdaySel);
    Select(m_bands, v.bandSel);
    SetText(m_totalTime, v.totalTime);
    SetText(m_chargedTime, v.chargedTime);
    SetText(m_totalPrice, v.totalPrice);
    SetChecked(m_short, v.shortOn);
    SetText(m_shortLimit, v.shortLimit);

    // Starts only an idle timer, because start on a running QTimer would restart its interval and
    // delay the next tick.
    if (v.ticking && !m_tick.isActive())
        m_tick.start();
    else if (!v.ticking)
        m_tick.stop();
}

void MainDialog::Apply(const WindowActions& actions)
{
    // Mirror comes first, so every later step and any dialog opened here sees the controls as the
    // unit's view has them.
    Mirror();
    // Keeps the width and takes the height the view asks for.
    if (actions.resize)
        setFixedSize(width(), HeightOf(m_unit.view.height));
    if (actions.raise)
        BringToTop();
    // A zero timeout runs the follow-up after the current event returns, instead of nesting it
    // inside this Apply.
    if (actions.postAnalyse)
        QTimer::singleShot(0, this, [this] { Apply(m_unit.OnAnalyse()); });
    if (actions.postWebPage)
        QTimer::singleShot(0, this, [this] { Apply(m_unit.OnWebPage()); });
    if (actions.startVersionCheck)
        StartVersionCheck(*actions.startVersionCheck);
    if (actions.readLog)
        StartLogRead(*actions.readLog);
    // exec is modal and blocks this Apply until the dialog closes. Its outcome then goes through a
    // nested Apply.
    if (actions.openTariffDialog) {
        TariffDialog dialog(m_unit.Settings(), this);
        dialog.exec();
        Apply(m_unit.OnTariffDialogClosed());
    }
    if (actions.openBillingPeriodDialog) {
        BillingPeriodDialog dialog(m_unit.Settings(), this);
        dialog.exec();
    }
    if (actions.openNoticesDialog) {
        const TarimetrSettings& s = m_unit.Settings();
        NoticesDialog dialog(s.pripominkaPoHodinach, s.mesicniRozpocet, this);
        // Only an accepted dialog sends its hours and budget to the unit, so a cancel sends
        // nothing.
        if (dialog.exec() == QDialog::Accepted)
            Apply(m_unit.OnNoticesChosen(dialog.Hours(), dialog.Budget()));
    }
    if (actions.openLinkDialog) {
        const TarimetrSettings& s = m_unit.Settings();
        // A non-zero automatickyStart counts as the box being checked.
        LinkDialog dialog(s.automatickyStart != 0, s.rozhrani, this);
        if (dialog.exec() == QDialog::Accepted)
            Apply(m_unit.OnLinkChosen(dialog.On(), dialog.Interfaces()));
    }
    if (actions.openHistory && m_history != nullptr) {
        // Created once on first use and then reused. It is parented to this window, so it is
        // deleted with it.
        if (m_historyWindow == nullptr)
            m_historyWindow = new HistoryWindow(*m_history, this);
        m_history->Open();
        m_historyWindow->Mirror();
        m_historyWindow->show();
        m_historyWindow->raise();
        m_historyWindow->activateWindow();
    }
    // An open history follows each load of the log.
    if (m_historyWindow != nullptr && m_historyWindow->isVisible() && m_history->Refresh())
        m_historyWindow->Mirror();
    if (actions.close) {
        // Stops ticking before the window goes away, and the history window is hidden along with
        // it.
        m_tick.stop();
        if (m_historyWindow != nullptr)
            m_historyWindow->hide();
        // The base class's reject is used here, because this class's reject would ask the unit
        // again and come back into this branch.
        QDialog::reject();
    }
}

void MainDialog::BringToTop()
{
    raise();
    activateWindow();
}

void MainDialog::FillTrayMenu()
{
    // Rebuilt each time the menu is about to show, so texts and enabled states follow the unit's
    // current view.
    m_trayMenu->clear();
    for (const TrayMenuItem& item : m_unit.TrayMenu()) {
        if (item.separatorBefore)
            m_trayMenu->addSeparator();
        // Copied so that each action's lambda keeps its own command.
        const TrayCommand command = item.command;
        QAction* action =
            m_trayMenu->addAction(Q(item.text), this, [this, command] { Apply(m_unit.OnTrayCommand(command)); });
        // Without a history window there is nothing to open.
        action->setEnabled(item.enabled && (command != TrayCommand::History || m_history != nullptr));
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // The strip offers the tray's menu too: a desktop without a tray still reaches its commands.
    m_trayMenu->popup(event->globalPos());
    event->accept();
}

void MainDialog::Tick()
{
    // The acquire load pairs with the job thread's release store, so result is fully written once
    // done reads true.
    if (m_versionJob && m_versionJob->done.load(std::memory_order_acquire)) {
        const int result = m_versionJob->result;
        // Dropping the window's share is enough, because the thread holds its own reference until
        // it ends.
        m_versionJob.reset();
        Apply(m_unit.OnVersionResult(result));
    }
    // The regular tick is applied on every timeout, whether or not a version result arrived.
    Apply(m_unit.OnTick());
}

void MainDialog::StartVersionCheck(const VersionServer& server)
{
    // The job is shared between the window and the thread. Replacing or dropping m_versionJob
    // leaves the thread's copy alive.
    auto job = std::make_shared<VersionCheckJob>();
    m_versionJob = job;
    // Detached: the window picks the result up on a tick, and a close does not wait for it.
    std::thread([job, http = m_http, server] {
        job->result = CheckNewVersion(*http, server);
        job->done.store(true, std::memory_order_release);
    }).detach();
}

void MainDialog::reject()
{
    // Each close request, whether from the X button or from the window system, goes through the
    // unit. The window closes only when the returned actions ask for it.
    Apply(m_unit.OnClose());
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the strip; only "X" and the close command do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Records where the press lies relative to the window's top-left corner. For example, a
        // press at global (500, 20) with the window at (450, 0) gives an offset of (50, 20).
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void MainDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button is held after a press on the strip itself. With that
    // offset, the pointer at (600, 40) puts the window at (550, 20).
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void MainDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Any left release ends the drag, even one that began on a child control.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace tarimetr
