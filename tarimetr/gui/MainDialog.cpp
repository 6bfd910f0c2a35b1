#include <tarimetr/MainDialog.h>

#include <tarimetr/BillingPeriodDialog.h>
#include <tarimetr/DialogLayout.h>
#include <tarimetr/Messages.h>
#include <tarimetr/StartUp.h>
#include <tarimetr/TariffDialog.h>
#include <tarimetr/VersionCheck.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <limits>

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
    GreetingBanner(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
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
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 255, 0));
        const int x = fontMetrics().averageCharWidth();
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

/// The contact address drawn as a link in blue.
class MailLink final : public QAbstractButton
{
public:
    MailLink(const QString& address, QWidget* parent) : QAbstractButton(parent)
    {
        setText(address);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A long address is drawn smaller rather than cut off.
        QFont f = font();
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
    if (sunken)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLineEdit* NumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setAlignment(Qt::AlignLeft);
    return edit;
}

void SetChecked(QCheckBox* box, bool on)
{
    const QSignalBlocker block(box);
    box->setChecked(on);
}

} // namespace

QIcon TarimetrIcon()
{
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

MainDialog::MainDialog(MainDialogParts parts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_parts(parts),
      m_units(DialogFont())
{
    setObjectName(QStringLiteral("HLAVNIDIALOG"));
    setWindowTitle(QStringLiteral("Tarimetr"));
    setWindowIcon(TarimetrIcon());
    setFont(DialogFont());
    m_units = qtgui::DialogUnits(font());
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &MainDialog::Tick);
    BuildControls();
    InitMainWindow();
}

MainDialog::~MainDialog()
{
    // A check still running ends within its bounded waits; the future waits for it.
    m_tick.stop();
}

void MainDialog::BuildControls()
{
    const qtgui::DialogUnits& u = m_units;
    TarimetrSettings& s = m_parts.settings;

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
    auto* info = Place(Button(QStringLiteral("Info"), this), u, 1005, 157, 0, 26, 10);
    auto* close = Place(Button(QStringLiteral("X"), this), u, 1007, 183, 0, 12, 10);

    Place(Static(QStringLiteral("Tarimetr  2002.12.15\n\nStopky a kalkulačka ceny\nvytáčeného připojení\nHalvendor"),
                 this, Qt::AlignHCenter | Qt::AlignTop),
          u, 0, 7, 23, 87, 43);
    // The address is a setting and may be longer than the template's 54 units: the link keeps its
    // centre and may use the group box's inner width.
    auto* mail = Place(new MailLink(Q(s.kontaktniEmail), this), u, 1030, 7, 68, 87, 9);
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
    // 1026, the greeting banner, is made once its text is known.

    m_alert = Place(new QCheckBox(QStringLiteral("Zvukový signál"), this), u, 1023, 7, 90, 61, 10);
    m_alertBefore = Place(Static(QStringLiteral("každých"), this), u, 1038, 69, 90, 28, 10);
    m_alertPeriod = Place(NumberEdit(this), u, 1025, 100, 89, 24, 12);
    m_alertAfter = Place(Static(QStringLiteral("minut"), this), u, 1037, 127, 90, 25, 10);
    m_checkVersion = Place(new QCheckBox(QStringLiteral("Každé tři měsíce kontrolovat existenci nové verze"), this), u,
                           1004, 7, 101, 172, 10);
    m_logging = Place(new QCheckBox(QStringLiteral("Informace o připojení zapisovat do souboru"), this), u, 1000, 7,
                      112, 151, 10);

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

    connect(m_startStop, &QPushButton::clicked, this, &MainDialog::StartStopClicked);
    connect(info, &QPushButton::clicked, this, &MainDialog::ToggleUnfold);
    connect(close, &QPushButton::clicked, this, &MainDialog::reject);
    connect(m_holiday, &QCheckBox::clicked, this, [this] {
        m_parts.stopwatch.ToggleHoliday();
        SetChecked(m_holiday, m_parts.stopwatch.state.holidayFlag);
    });
    connect(mail, &QAbstractButton::clicked, this, &MainDialog::OpenMailLink);
    connect(www, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { OpenWebPage("/qvd/tarimetr.html"); }); });
    connect(m_tariff, &QPushButton::clicked, this, &MainDialog::OpenTariffDialog);
    connect(m_alert, &QCheckBox::clicked, this, &MainDialog::ToggleAlert);
    connect(m_checkVersion, &QCheckBox::clicked, this, [this] {
        TarimetrSettings& settings = m_parts.settings;
        settings.kontrolovatNovouVerzi = settings.kontrolovatNovouVerzi != 0 ? 0 : 1;
        SetChecked(m_checkVersion, settings.kontrolovatNovouVerzi != 0);
    });
    connect(m_logging, &QCheckBox::clicked, this, &MainDialog::ToggleLogging);
    for (QComboBox* list : {m_years, m_months, m_weekdays, m_bands})
        connect(list, &QComboBox::currentIndexChanged, this, &MainDialog::PostAnalyse);
    connect(lastMonth, &QPushButton::clicked, this, [this] {
        m_parts.analysis.SelectLastMonth(LocalTimeOf(m_parts.clock.Now()));
        SelectMonthInLists();
        PostAnalyse();
    });
    connect(thisMonth, &QPushButton::clicked, this, [this] {
        m_parts.analysis.SelectThisMonth(LocalTimeOf(m_parts.clock.Now()));
        SelectMonthInLists();
        PostAnalyse();
    });
    connect(reload, &QPushButton::clicked, this, &MainDialog::ReloadLog);
    connect(m_short, &QCheckBox::clicked, this, [this] {
        TarimetrSettings& settings = m_parts.settings;
        settings.kratka = settings.kratka != 0 ? 0 : 1;
        SetChecked(m_short, settings.kratka != 0);
    });
    connect(months, &QPushButton::clicked, this, &MainDialog::OpenBillingPeriodDialog);
}

void MainDialog::InitMainWindow()
{
    TarimetrSettings& s = m_parts.settings;
    Stopwatch& sw = m_parts.stopwatch;

    const int width = m_units.X(195);
    m_fullHeight = m_units.Y(233);
    const QRect closeRect = findChild<QPushButton*>(QStringLiteral("c1007"))->geometry();
    m_compactHeight = closeRect.y() + closeRect.height();
    m_noLogHeight = m_logging->geometry().y() + m_logging->geometry().height() + 3;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->geometry().width() : width + 80;
    move(screenWidth - width - 80, 0);
    setFixedSize(width, m_compactHeight);
    m_unfolded = false;

    const MainWindowStart shown = StartMainWindow(sw, s, m_parts.clock, &m_parts.analysis);

    SetChecked(m_holiday, sw.state.holidayFlag);
    SetChecked(m_logging, s.protokolovat != 0);
    m_openHeight = s.protokolovat != 0 ? m_fullHeight : m_noLogHeight;
    SetChecked(m_checkVersion, s.kontrolovatNovouVerzi != 0);
    SetChecked(m_alert, s.zvukUpozorneni != 0);
    m_alertBefore->setText(QString::fromUtf8(shown.alertWords.before));
    m_alertAfter->setText(QString::fromUtf8(shown.alertWords.after));
    m_alertPeriod->setText(QString::number(shown.alertMinutes));
    m_tariff->setText(Q(shown.tariffCaption));
    m_greeting = Q(shown.greeting);
    auto* banner = Place(new GreetingBanner(m_greeting, this), m_units, 1026, 101, 74, 92, 14);
    banner->setEnabled(false);

    m_parts.tray.AddIcon();

    // The analysis panel.
    {
        const QSignalBlocker b1(m_months), b2(m_weekdays), b3(m_bands);
        for (const std::string& e : MonthListEntries())
            m_months->addItem(Q(e));
        m_months->setCurrentIndex(-1);
        for (const std::string& e : WeekdayListEntries())
            m_weekdays->addItem(Q(e));
        for (const std::string& e : BandListEntries())
            m_bands->addItem(Q(e));
        // A stored position outside the list selects "all".
        const int weekday = static_cast<int>(s.filtrDenVTydnu);
        m_weekdays->setCurrentIndex(weekday < m_weekdays->count() ? weekday : 0);
        const int band = static_cast<int>(s.filtrAnalyzaPasmo);
        m_bands->setCurrentIndex(band < m_bands->count() ? band : 0);
    }
    if (shown.logLoad == LogLoadResult::Loaded) {
        RefillYearList();
        SelectMonthInLists();
        PostAnalyse();
    } else if (shown.logLoad == LogLoadResult::Failed) {
        HandleLoadFailureAtStart();
    }
    SetChecked(m_short, s.kratka != 0);
    m_shortLimit->setText(QString::number(s.delka));
}

void MainDialog::BringToTop()
{
    raise();
    activateWindow();
}

// ---- the stopwatch ----

void MainDialog::StartStopClicked()
{
    if (m_parts.stopwatch.state.running)
        StopConnection();
    else
        StartConnection();
}

void MainDialog::StartConnection()
{
    Stopwatch& sw = m_parts.stopwatch;
    m_parts.tray.SetRunning();
    const std::uint32_t alertMinutes = ReadAlertPeriod();
    sw.StartConnection(alertMinutes, ReadNumber(m_shortLimit));
    SetChecked(m_holiday, sw.state.holidayFlag);
    SetChecked(m_alert, m_parts.settings.zvukUpozorneni != 0);
    m_elapsed->setText(Q(sw.elapsedText));
    m_countdown->setText(Q(sw.countdownText));
    m_price->setText(Q(sw.priceText));
    m_parts.tray.SetLiveDuration(sw.elapsedText);
    m_parts.tray.SetLiveCountdown(sw.countdownText);
    m_parts.tray.SetLivePrice(sw.priceText);
    ShowRunningState();
    m_tick.start();
}

void MainDialog::StopConnection()
{
    Stopwatch& sw = m_parts.stopwatch;
    m_parts.tray.SetStopped();
    const auto record = sw.StopConnection(ReadNumber(m_shortLimit));
    ShowRunningState();
    if (record && AppendLogRecord(m_parts.log, m_parts.settings.soubor, *record, m_parts.prompts))
        ReloadLog();
}

void MainDialog::ShowRunningState()
{
    const Stopwatch& sw = m_parts.stopwatch;
    m_startStop->setText(Q(sw.buttonText));
    m_alertPeriod->setEnabled(sw.editsEnabled);
    m_shortLimit->setEnabled(sw.editsEnabled);
}

void MainDialog::ShowReadOuts()
{
    const Stopwatch& sw = m_parts.stopwatch;
    // The tray hears of a text only when it changed, that is once a second.
    if (m_elapsed->text() != Q(sw.elapsedText)) {
        m_elapsed->setText(Q(sw.elapsedText));
        m_parts.tray.SetLiveDuration(sw.elapsedText);
    }
    if (m_countdown->text() != Q(sw.countdownText)) {
        m_countdown->setText(Q(sw.countdownText));
        m_parts.tray.SetLiveCountdown(sw.countdownText);
    }
    if (m_price->text() != Q(sw.priceText)) {
        m_price->setText(Q(sw.priceText));
        m_parts.tray.SetLivePrice(sw.priceText);
    }
    SetChecked(m_holiday, sw.state.holidayFlag);
}

void MainDialog::Tick()
{
    if (m_versionCheck.valid() && m_versionCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        FinishVersionCheck();
    Stopwatch& sw = m_parts.stopwatch;
    if (!sw.state.running) {
        if (!m_versionCheck.valid())
            m_tick.stop();
        return;
    }
    const TickResult result = sw.Tick();
    ShowReadOuts();
    if (result.playAlert) {
        m_parts.sound.Play(m_parts.settings.zvuk);
        BringToTop();
    }
    if (result.checkVersion && !m_versionBusy)
        StartVersionCheck();
}

void MainDialog::StartVersionCheck()
{
    m_versionBusy = true;
    const VersionServer server = VersionServerFor(m_parts.settings);
    HttpClient& http = m_parts.http;
    // Off the window's thread: the tick picks the result up when it is there.
    m_versionCheck = std::async(std::launch::async, [&http, server] { return CheckNewVersion(http, server); });
}

void MainDialog::FinishVersionCheck()
{
    const int result = m_versionCheck.get();
    Stopwatch& sw = m_parts.stopwatch;
    if (HandleVersionResult(result, sw.versionCheck, m_parts.settings, sw.state.programStart, m_parts.prompts))
        OpenWebPage("/qvd/tarimetrdn.html");
    m_versionBusy = false;
}

// ---- closing, folding, moving ----

void MainDialog::reject()
{
    if (m_parts.stopwatch.state.running)
        StopConnection();
    ReadAlertPeriod();
    m_parts.settings.delka = ReadNumber(m_shortLimit);
    m_tick.stop();
    QDialog::reject();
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

void MainDialog::ToggleUnfold()
{
    setFixedSize(width(), m_unfolded ? m_compactHeight : m_openHeight);
    m_unfolded = !m_unfolded;
}

void MainDialog::ResizeForLogging(bool on)
{
    m_openHeight = on ? m_fullHeight : m_noLogHeight;
    setFixedSize(width(), m_openHeight);
}

void MainDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void MainDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void MainDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// ---- alerts ----

std::uint32_t MainDialog::ReadNumber(const QLineEdit* edit) const
{
    bool ok = false;
    const uint value = edit->text().toUInt(&ok);
    return ok ? value : 0;
}

void MainDialog::SetAlertPeriodLabels(std::uint32_t minutes)
{
    const AlertPeriodWords words = AlertPeriodLabels(minutes);
    m_alertBefore->setText(QString::fromUtf8(words.before));
    m_alertAfter->setText(QString::fromUtf8(words.after));
    if (minutes == 0) {
        m_parts.settings.zvukUpozorneni = 0;
        SetChecked(m_alert, false);
    }
}

std::uint32_t MainDialog::ReadAlertPeriod()
{
    const std::uint32_t minutes = ReadNumber(m_alertPeriod);
    SetAlertPeriodLabels(minutes);
    m_parts.settings.zvukPerioda = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{minutes} * 60, std::numeric_limits<std::uint32_t>::max()));
    return minutes;
}

void MainDialog::ToggleAlert()
{
    TarimetrSettings& s = m_parts.settings;
    if (s.zvukUpozorneni != 0) {
        s.zvukUpozorneni = 0;
    } else if (ChooseAlertSound()) {
        m_parts.stopwatch.AlertSwitchedOn();
    }
    SetChecked(m_alert, s.zvukUpozorneni != 0);
}

bool MainDialog::ChooseAlertSound()
{
    TarimetrSettings& s = m_parts.settings;
    for (;;) {
        const auto path = m_parts.files.ChooseFile(this, {QStringLiteral("Výběr zvukového upozornění"),
                                                          {QStringLiteral("Zvukové soubory (*.wav)")},
                                                          Q(s.zvuk),
                                                          true});
        if (!path)
            return false;
        s.zvuk = path->toStdString();
        m_parts.sound.Play(s.zvuk);
        QThread::msleep(50);
        if (m_parts.prompts.AskYesNo(msg::kSoundConfirmBefore + s.zvuk + ")", msg::kTitleSoundConfirm))
            return true;
    }
}

// ---- dialogs, web and mail ----

void MainDialog::OpenTariffDialog()
{
    TariffDialog dialog(m_parts.settings, this);
    dialog.exec();
    m_tariff->setText(Q(TariffCaption(static_cast<int>(m_parts.settings.cenovyProgram),
                                      static_cast<int>(m_parts.settings.internetovyCenovyProgram))));
}

void MainDialog::OpenBillingPeriodDialog()
{
    BillingPeriodDialog dialog(m_parts.settings, this);
    dialog.exec();
}

void MainDialog::OpenWebPage(const char* path)
{
    const TarimetrSettings& s = m_parts.settings;
    std::string url = "http://" + s.webovyServer;
    if (s.webovyPort != 80)
        url += ":" + std::to_string(s.webovyPort);
    url += path;
    if (!m_parts.urls.Open(url))
        m_parts.prompts.ShowMessage(msg::kBrowserFailed, msg::kTitleError, MessageIcon::Error);
}

void MainDialog::OpenMailLink()
{
    if (!m_parts.urls.Open("mailto:" + m_parts.settings.kontaktniEmail + "?Subject=Tarimetr"))
        m_parts.prompts.ShowMessage(msg::kMailFailed, msg::kTitleError, MessageIcon::Error);
}

// ---- the analysis panel ----

void MainDialog::PostAnalyse()
{
    // Several changes in one go give one analysis.
    if (m_analysePosted)
        return;
    m_analysePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_analysePosted = false;
        Analyse();
    });
}

void MainDialog::ReadListPositions()
{
    AnalysisPanel& a = m_parts.analysis;
    a.yearSel = std::max(0, m_years->currentIndex());
    a.monthSel = std::max(0, m_months->currentIndex());
    m_parts.settings.filtrDenVTydnu = static_cast<std::uint32_t>(std::max(0, m_weekdays->currentIndex()));
    m_parts.settings.filtrAnalyzaPasmo = static_cast<std::uint32_t>(std::max(0, m_bands->currentIndex()));
}

void MainDialog::Analyse()
{
    ReadListPositions();
    m_parts.analysis.Analyse();
    ShowTotals();
}

void MainDialog::ShowTotals()
{
    const AnalysisPanel& a = m_parts.analysis;
    m_totalTime->setText(Q(a.totalTimeText));
    m_chargedTime->setText(Q(a.chargedTimeText));
    m_totalPrice->setText(Q(a.totalPriceText));
    m_parts.tray.SetTotalTime(a.totalTimeText);
    m_parts.tray.SetChargedTime(a.chargedTimeText);
    m_parts.tray.SetTotalPrice(a.totalPriceText);
}

void MainDialog::RefillYearList()
{
    const QSignalBlocker block(m_years);
    m_years->clear();
    for (const std::string& e : m_parts.analysis.book.years.Entries())
        m_years->addItem(Q(e));
    m_years->setCurrentIndex(m_parts.analysis.yearSel);
}

void MainDialog::SelectMonthInLists()
{
    const QSignalBlocker b1(m_years), b2(m_months);
    m_years->setCurrentIndex(m_parts.analysis.yearSel);
    m_months->setCurrentIndex(m_parts.analysis.monthSel);
}

void MainDialog::LoadLogAndShow()
{
    const LogLoadResult result = m_parts.analysis.LoadLogAndShow(LocalTimeOf(m_parts.clock.Now()));
    if (result == LogLoadResult::Loaded) {
        RefillYearList();
        SelectMonthInLists();
        PostAnalyse();
    } else if (result == LogLoadResult::Failed) {
        ToggleUnfold();
        ToggleLogging();
    }
}

void MainDialog::HandleLoadFailureAtStart()
{
    // The core has switched logging off already; the window unfolds so the user sees it.
    ToggleUnfold();
    SetChecked(m_logging, false);
    ResizeForLogging(false);
    m_parts.tray.SetLogging(false);
}

void MainDialog::ReloadLog()
{
    ReadListPositions();
    if (m_parts.analysis.ReloadLog() == LogLoadResult::Loaded) {
        RefillYearList();
        PostAnalyse();
    }
}

void MainDialog::ToggleLogging()
{
    TarimetrSettings& s = m_parts.settings;
    if (s.protokolovat != 0) {
        s.protokolovat = 0;
        SetChecked(m_logging, false);
        ResizeForLogging(false);
    } else {
        const auto path = m_parts.files.ChooseFile(
            this, {QStringLiteral("Výběr protokolovacího souboru"),
                   {QStringLiteral("Textové soubory (*.txt)"), QStringLiteral("Všechny soubory (*)")},
                   Q(s.soubor),
                   false});
        if (path) {
            s.soubor = path->toStdString();
            s.protokolovat = 1;
            SetChecked(m_logging, true);
            CreateLogIfMissing(m_parts.log, s.soubor);
            ResizeForLogging(true);
            m_parts.tray.SetLogging(true);
            LoadLogAndShow();
        } else {
            SetChecked(m_logging, false);
        }
    }
    m_parts.tray.SetLogging(s.protokolovat != 0);
}

} // namespace tarimetr
