/*
 * Unit tests for the Qt GUI helpers, run by QTEST_MAIN on the offscreen platform that its comments
 * describe. The central case runs one sequence of reads, writes and outside changes against both
 * QtClipboard and FakeClipboard through ClipboardUnderTest. That struct's lambdas play another
 * program writing text, a non-text format, or a text marked as secret, and Listener records what
 * each change notice reads back. The other cases check dialog-unit rounding and font scaling, the
 * offer built from clipboard formats, the fake's failure switch, URL opening through substituted
 * desktop handlers, the tray icon's message when there is no tray, and installing Qt's own
 * translations.
 */
#include <platform/FakeClipboard.h>
#include <qtgui/DialogUnits.h>
#include <qtgui/QtClipboard.h>
#include <qtgui/QtOpenUrl.h>
#include <qtgui/QtTranslations.h>
#include <qtgui/TrayIcon.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <sstream>

namespace {

/// One clipboard under test and the means to play another program writing to it.
struct ClipboardUnderTest
{
    std::unique_ptr<platform::Clipboard> clipboard;
    std::function<void(const QString&)> outsideText;
    std::function<void()> outsideNonText;
    std::function<void(const QString&)> outsideSecret; ///< text marked for clipboard managers
};

// QClipboard takes ownership of each QMimeData handed to setMimeData, so the objects created below
// are not freed here.
ClipboardUnderTest MakeQtClipboard()
{
    // The offscreen clipboard lives in this process: writing it past QtClipboard is what
    // another program's write looks like.
    return {std::make_unique<qtgui::QtClipboard>(),
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
            [] {
                auto* data = new QMimeData;
                data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
                QGuiApplication::clipboard()->setMimeData(data);
            },
            [](const QString& text) {
                auto* data = new QMimeData;
                data->setText(text);
                data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret"));
                QGuiApplication::clipboard()->setMimeData(data);
            }};
}

// The lambdas keep a raw pointer to the fake, which stays valid only while the returned struct
// owns it; none of them may be called after that struct is gone.
ClipboardUnderTest MakeFakeClipboard()
{
    auto fake = std::make_unique<platform::FakeClipboard>();
    platform::FakeClipboard* raw = fake.get();
    return {std::move(fake), [raw](const QString& text) { raw->SimulateOutsideChange(text.toStdString()); },
            [raw] { raw->SimulateOutsideChange(std::nullopt); },
            [raw](const QString& text) {
                raw->SimulateOutsideChange(text.toStdString(), {{"x-kde-passwordManagerHint", "secret"}});
            }};
}

/// A listener that reads the clipboard on every notice, as a clip collector does.
struct Listener
{
    QStringList seen;
    platform::Clipboard::ChangeNotice NoticeFor(platform::Clipboard& clipboard)
    {
        // The notice captures the listener and the clipboard by reference, so both must outlive
        // monitoring. It reads at once, recording <closed> when the clipboard could not be opened
        // and <no text> when it holds no text.
        return [this, &clipboard] {
            const platform::ClipboardText text = clipboard.ReadText();
            seen << (!text.opened   ? QStringLiteral("<closed>")
                     : text.hasText ? QString::fromStdString(text.text)
                                    : QStringLiteral("<no text>"));
        };
    }
};

} // namespace

class QtGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogUnitsRoundLikeTheDialogManager_data();
    void dialogUnitsRoundLikeTheDialogManager();
    void dialogUnitsFollowTheFont();
    void clipboardKeepsTheNoticeContract_data();
    void clipboardKeepsTheNoticeContract();
    void fakeClipboardRecordsWritesAndCanFailToOpen();
    void offerHoldsOnlyTextTargets();
    void openUrlHandsValidAddressesToTheDesktop();
    void trayIconWithoutTraySaysSoOnceAndCarriesOn();
    void qtTranslationsGiveQtsOwnTextsInTheLanguage();
};

void QtGuiTest::dialogUnitsRoundLikeTheDialogManager_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Base units 6 x 13 (an 8-point sans serif): x = (u * 6 + 2) / 4, y = (u * 13 + 4) / 8.
    QTest::newRow("zero") << 0 << 0 << 0;
    QTest::newRow("one rounds up") << 1 << 2 << 2;
    QTest::newRow("two") << 2 << 3 << 3;
    QTest::newRow("half rounds up") << 3 << 5 << 5;
    QTest::newRow("four is one character") << 4 << 6 << 7;
    QTest::newRow("eight is one line") << 8 << 12 << 13;
    // With base units 6 x 13: x = (222 * 6 + 2) / 4 = 1334 / 4 = 333 and y = (222 * 13 + 4) / 8 =
    // 2890 / 8 = 361, with integer division dropping the fractions.
    QTest::newRow("wide control") << 222 << 333 << 361;
}

void QtGuiTest::dialogUnitsRoundLikeTheDialogManager()
{
    QFETCH(int, units);
    QFETCH(int, x);
    QFETCH(int, y);
    const qtgui::DialogUnits dialogUnits(6, 13);
    QCOMPARE(dialogUnits.X(units), x);
    QCOMPARE(dialogUnits.Y(units), y);
    // QRect takes x, y, width and height, so all four values go through the same per-axis
    // conversion.
    QCOMPARE(dialogUnits.Rect(units, units, units, units), QRect(x, y, x, y));
}

void QtGuiTest::dialogUnitsFollowTheFont()
{
    QFont small = QGuiApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(16);
    const qtgui::DialogUnits smallUnits(small);
    const qtgui::DialogUnits largeUnits(large);
    // The vertical base unit is the font's full line height.
    QCOMPARE(smallUnits.BaseY(), QFontMetrics(small).height());
    // Half the average width of a letter, so about a third to two thirds of the height.
    QVERIFY2(smallUnits.BaseX() > 0 && 3 * smallUnits.BaseX() <= 2 * smallUnits.BaseY(),
             qPrintable(QStringLiteral("%1 x %2").arg(smallUnits.BaseX()).arg(smallUnits.BaseY())));
    QVERIFY(largeUnits.BaseX() > smallUnits.BaseX());
    QVERIFY(largeUnits.BaseY() > smallUnits.BaseY());
}

void QtGuiTest::clipboardKeepsTheNoticeContract_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("QtClipboard") << 0;
    // The fake must behave as the real one does, or program tests prove the wrong thing.
    QTest::newRow("FakeClipboard") << 1;
}

void QtGuiTest::clipboardKeepsTheNoticeContract()
{
    QFETCH(int, kind);
    ClipboardUnderTest under = kind == 0 ? MakeQtClipboard() : MakeFakeClipboard();
    platform::Clipboard& clipboard = *under.clipboard;
    under.outsideText(QStringLiteral("before"));

    Listener listener;
    QVERIFY(!clipboard.IsMonitoring());
    clipboard.StartMonitoring(listener.NoticeFor(clipboard));
    QVERIFY(clipboard.IsMonitoring());
    // StartMonitoring delivers one notice at once, so the text already present is the first entry.
    QCOMPARE(listener.seen, QStringList{QStringLiteral("before")});

    // An own write is noticed exactly once, with the new text already readable.
    const QString czech = QStringLiteral("Žluťoučký kůň");
    QVERIFY(clipboard.WriteText(czech.toStdString()));
    QCOMPARE(listener.seen, (QStringList{QStringLiteral("before"), czech}));

    under.outsideText(QStringLiteral("from elsewhere\n"));
    under.outsideNonText();
    // A non-text write is still noticed; it reads back as <no text>.
    QCOMPARE(listener.seen, (QStringList{QStringLiteral("before"), czech, QStringLiteral("from elsewhere\n"),
                                         QStringLiteral("<no text>")}));

    // Other formats are readable beside the text, and an own write drops them.
    under.outsideSecret(QStringLiteral("hunter2"));
    QCOMPARE(listener.seen.last(), QStringLiteral("hunter2"));
    QVERIFY(clipboard.ReadFormat("x-kde-passwordManagerHint") == std::optional<std::string>("secret"));
    QVERIFY(!clipboard.ReadFormat("image/png"));
    QVERIFY(clipboard.WriteText("plain"));
    QVERIFY(!clipboard.ReadFormat("x-kde-passwordManagerHint"));
    // At this point seen holds six entries: the four above, plus hunter2 and plain. Cutting it
    // back to four lets the size checks below show that nothing more arrives.
    listener.seen.resize(4);

    clipboard.StopMonitoring();
    QVERIFY(clipboard.WriteText("quiet"));
    under.outsideText(QStringLiteral("unheard"));
    // StopMonitoring silences both own writes and outside ones: neither quiet nor unheard adds an
    // entry, yet ReadText still sees the latest text.
    QCOMPARE(listener.seen.size(), 4);
    QCOMPARE(QString::fromStdString(clipboard.ReadText().text), QStringLiteral("unheard"));

    // A notice may restart monitoring with a new listener; the old one hears no more.
    Listener second;
    clipboard.StartMonitoring([&] { clipboard.StartMonitoring(second.NoticeFor(clipboard)); });
    // The outer notice fires as monitoring starts and restarts it. The restart's own immediate
    // notice gives the second listener the current text, unheard.
    QCOMPARE(second.seen, QStringList{QStringLiteral("unheard")});
    under.outsideText(QStringLiteral("again"));
    QCOMPARE(second.seen, (QStringList{QStringLiteral("unheard"), QStringLiteral("again")}));
    // The first listener stays at four entries throughout.
    QCOMPARE(listener.seen.size(), 4);
    clipboard.StopMonitoring();
}

void QtGuiTest::offerHoldsOnlyTextTargets()
{
    // Offscreen, where Qt answers at once; the X11 reader is run end to end by quillbox's tests.
    qtgui::QtClipboard clipboard;
    // If the callback were not called before ReadOffer returned, offer would stay empty and each
    // check below would fail.
    const auto offerOf = [&](QMimeData* data) {
        if (data != nullptr)
            QGuiApplication::clipboard()->setMimeData(data);
        else
            QGuiApplication::clipboard()->clear();
        std::optional<platform::ClipboardOffer> offer;
        clipboard.ReadOffer([&](const platform::ClipboardOffer& answer) { offer = answer; });
        return offer;
    };

    // Copied files only: QMimeData::hasText() says yes to them, the offer does not.
    auto* files = new QMimeData;
    files->setData(QStringLiteral("text/uri-list"), QByteArray("file:///etc/hostname\r\n"));
    auto offer = offerOf(files);
    QVERIFY(offer && !offer->text && !offer->ownerless && !offer->passwordHint);

    auto* text = new QMimeData;
    text->setText(QStringLiteral("Žluť"));
    text->setData(QStringLiteral("text/uri-list"), QByteArray("file:///etc/hostname\r\n"));
    offer = offerOf(text);
    QVERIFY(offer && offer->text == std::optional<std::string>("Žluť"));

    auto* secret = new QMimeData;
    secret->setText(QStringLiteral("hunter2"));
    secret->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret"));
    offer = offerOf(secret);
    QVERIFY(offer && offer->passwordHint && !offer->text);

    offer = offerOf(nullptr);
    QVERIFY(offer && offer->ownerless && !offer->text);
}

void QtGuiTest::fakeClipboardRecordsWritesAndCanFailToOpen()
{
    platform::FakeClipboard fake;
    int notices = 0;
    fake.StartMonitoring([&] { ++notices; });
    QVERIFY(fake.WriteText("a"));
    fake.openFails = true;
    QVERIFY(!fake.WriteText("b"));
    QVERIFY(!fake.ReadText().opened);
    // Two notices: the one StartMonitoring gives at once and the one for a. The write that failed
    // to open notifies nothing, and writes and content keep only a.
    QCOMPARE(notices, 2);
    QVERIFY(fake.writes == std::vector<std::string>{"a"});
    QVERIFY(fake.content == std::optional<std::string>("a"));
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name, so the string open passed to setUrlHandler must match this slot.
    void open(const QUrl& url) { urls << url; }
};

void QtGuiTest::openUrlHandsValidAddressesToTheDesktop()
{
    UrlCatcher catcher;
    // A handler of our own stands in for the desktop's, so nothing is started.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    qtgui::QtOpenUrl openUrl;
    QVERIFY(openUrl.Open("https://example.org/tarimetr/?q=1"));
    QVERIFY(openUrl.Open("mailto:autor@example.cz"));
    // Rejected addresses never reach a handler, so the catcher ends up with only the two valid
    // ones.
    QVERIFY(!openUrl.Open(""));
    QVERIFY(!openUrl.Open("no scheme here"));
    // The handlers are removed before the catcher on the stack goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/tarimetr/?q=1")),
                                        QUrl(QStringLiteral("mailto:autor@example.cz"))}));
}

void QtGuiTest::trayIconWithoutTraySaysSoOnceAndCarriesOn()
{
    // The offscreen platform has no tray, like a desktop without a tray host.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    std::ostringstream errors;
    qtgui::TrayIcon tray(QStringLiteral("quillbox"), nullptr, &errors);
    tray.SetToolTip(QStringLiteral("Quillbox - Slot 0 - 0 Clips"));
    tray.Show();
    // The second Show adds no second message: the expected text below holds a single line.
    tray.Show();
    QVERIFY(!tray.IsVisible());
    QCOMPARE(QString::fromStdString(errors.str()),
             QStringLiteral("quillbox: no system tray is available; the window stays usable without its tray icon\n"));
    tray.Hide();
    QVERIFY(!tray.IsVisible());

    // A windowless program says what goes on without the icon.
    std::ostringstream other;
    qtgui::TrayIcon keysOnly(QStringLiteral("keysonly"), nullptr, &other);
    // The note replaces the default text after the semicolon, as the expected output shows.
    keysOnly.SetMissingTrayNote(QStringLiteral("its keys go on working"));
    keysOnly.Show();
    QCOMPARE(QString::fromStdString(other.str()),
             QStringLiteral("keysonly: no system tray is available; its keys go on working\n"));
}

void QtGuiTest::qtTranslationsGiveQtsOwnTextsInTheLanguage()
{
    // The file dialog's labels and the standard buttons, as a Czech program shows them.
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QCOMPARE(lookIn(), QStringLiteral("Look in:"));

    // An unknown language reports failure and leaves no translator behind, so the texts stay in
    // English.
    QVERIFY(!qtgui::InstallQtTranslations(*QCoreApplication::instance(), QStringLiteral("xx")));
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 0);
    QCOMPARE(cancel(), QStringLiteral("Cancel"));

    QVERIFY(qtgui::InstallQtTranslations(*QCoreApplication::instance(), QStringLiteral("cs")));
    const QString czechLookIn = lookIn();
    const QString czechCancel = cancel();
    // Translators installed by the helper are children of the application. Removing and deleting
    // them restores English for whatever runs afterwards, which is why the Czech texts were read
    // before this loop.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCOMPARE(czechLookIn, QStringLiteral("Hledat v:"));
    QCOMPARE(czechCancel, QStringLiteral("Zrušit"));
}

QTEST_MAIN(QtGuiTest)
#include "QtGuiTest.moc"
