/*
 * Checks the Qt layer. BuildQMenu turns Menu data into QMenus, the hotkey menu is placed on
 * screen, and the adapters turn platform clipboard, hotkey and paste services into Quillbox ports.
 * Two runs drive a TrayWindow end to end over platform fakes and a temporary folder. The execMenu
 * hook stands in for the blocking menu loop: it records each menu's first item and position and
 * returns the action whose text is in `choose`. Steps within a run depend on the clips, files and
 * counts left by the steps before them.
 */
#include <quillbox/DiskFolder.h>
#include <quillbox/PlatformPorts.h>
#include <quillbox/QtMenus.h>
#include <quillbox/TrayWindow.h>

#include <platform/FakeClipboard.h>
#include <platform/FakeGlobalHotkeys.h>
#include <platform/PasteToFocusedWindow.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using platform::HotkeyKey;

namespace {

/// The action whose text is `text`, looked for in the menu and its sub-menus.
QAction* FindAction(const QMenu& menu, const QString& text)
{
    // Searches depth first, so a match in an earlier submenu wins over a later top-level item;
    // nullptr if none matches.
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu() != nullptr) {
            if (QAction* inner = FindAction(*action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    // Separators become "-", so a menu compares as one list.
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the lone CR bytes, so options files compare exactly; a missing file reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the test of
// the same name.
class QuillboxGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void menusKeepTheCoreData();
    void hotkeyMenuSitsAtTheTopRight_data();
    void hotkeyMenuSitsAtTheTopRight();
    void clipboardPortReadsTextAndHintThroughThePlatform();
    void hotkeyPortMapsIdentifiersToKeys_data();
    void hotkeyPortMapsIdentifiersToKeys();
    void desktopPortLeavesThePasteToTheUserWithoutKeys();
    void windowRunsTheProgramOnFakes();
    void windowTakesCommandsAndLooksAfterClipsInThePicker();
};

void QuillboxGuiTest::menusKeepTheCoreData()
{
    using quillbox::MenuItem;
    // Fields in order: kind, text, command, checked, greyed, submenu; Slot 0 is greyed and
    // unchecked, Slot 1 checked.
    MenuItem sub{MenuItem::Kind::Submenu, "Open ...", 0, false, false, {}};
    sub.items = {{MenuItem::Kind::Command, "Slot 0", 1000, false, true, {}},
                 {MenuItem::Kind::Command, "Slot 1", 1001, true, false, {}}};
    const quillbox::Menu data{{MenuItem::Kind::Command, "fish & chips", 112, true, false, {}},
                              {MenuItem::Kind::Separator, "", 0, false, false, {}},
                              sub};
    const std::unique_ptr<QMenu> menu = quillbox::BuildQMenu(data);

    // A lone "&" would vanish as a mnemonic mark.
    QCOMPARE(Texts(*menu),
             (QStringList{QStringLiteral("fish && chips"), QStringLiteral("-"), QStringLiteral("Open ...")}));
    const QAction* clip = menu->actions().at(0);
    QVERIFY(clip->isCheckable() && clip->isChecked() && clip->isEnabled());
    QCOMPARE(quillbox::CommandOf(clip), 112);

    const QAction* slot0 = FindAction(*menu, QStringLiteral("Slot 0"));
    const QAction* slot1 = FindAction(*menu, QStringLiteral("Slot 1"));
    QVERIFY(slot0 != nullptr && slot1 != nullptr);
    QVERIFY(!slot0->isEnabled() && !slot0->isChecked());
    QVERIFY(slot1->isEnabled() && slot1->isChecked());
    QCOMPARE(quillbox::CommandOf(slot1), 1001);
    // No action maps to command 0.
    QCOMPARE(quillbox::CommandOf(nullptr), 0);
}

void QuillboxGuiTest::hotkeyMenuSitsAtTheTopRight_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("menu");
    QTest::addColumn<QPoint>("at");
    // The menu's right edge meets the screen's right edge at the screen's top: 1024 - 300 = 724,
    // 1920 + 1280 - 280 = 2920, and a menu as wide as its screen sits at that screen's left, y
    // 1080.
    QTest::newRow("single screen") << QRect(0, 0, 1024, 768) << QSize(300, 200) << QPoint(724, 0);
    QTest::newRow("screen right of another") << QRect(1920, 0, 1280, 1024) << QSize(280, 120) << QPoint(2920, 0);
    QTest::newRow("screen below another") << QRect(0, 1080, 800, 600) << QSize(800, 50) << QPoint(0, 1080);
}

void QuillboxGuiTest::hotkeyMenuSitsAtTheTopRight()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, menu);
    QFETCH(QPoint, at);
    QCOMPARE(quillbox::HotkeyMenuPosition(screen, menu), at);
}

void QuillboxGuiTest::clipboardPortReadsTextAndHintThroughThePlatform()
{
    platform::FakeClipboard clipboard;
    int notices = 0;
    std::vector<quillbox::ClipboardOffer> offers;
    quillbox::ClipboardOnPlatform port(
        clipboard, [&] { ++notices; }, [&](const quillbox::ClipboardOffer& offer) { offers.push_back(offer); });

    // Joining gives one change notice by itself.
    port.Join();
    QCOMPARE(notices, 1);
    clipboard.SimulateOutsideChange(std::nullopt);
    port.RequestOffer();
    // An empty text stays distinct from no text.
    clipboard.SimulateOutsideChange(std::string());
    port.RequestOffer();
    // Only the exact value marks a password.
    clipboard.SimulateOutsideChange("pw", {{"x-kde-passwordManagerHint", "secret"}});
    port.RequestOffer();
    clipboard.SimulateOutsideChange("pw", {{"x-kde-passwordManagerHint", "public"}});
    port.RequestOffer();
    clipboard.SimulateOwnerExit();
    port.RequestOffer();
    QCOMPARE(offers.size(), std::size_t(5));
    // Row by row: no text; empty text; "secret" marks a password and withholds the text; "public"
    // keeps the text and sets no mark; after the owner exits, no text and ownerless.
    QVERIFY(!offers[0].text && !offers[0].passwordHint && !offers[0].ownerless);
    QVERIFY(offers[1].text == std::optional<std::string>(""));
    QVERIFY(offers[2].passwordHint && !offers[2].text);
    QVERIFY(!offers[3].passwordHint && offers[3].text == std::optional<std::string>("pw"));
    QVERIFY(offers[4].ownerless && !offers[4].text);
    QVERIFY(port.SetText("mine"));
    // 1 for Join, 5 for the simulated changes, and 1 for this write: 7.
    QCOMPARE(notices, 7);

    // A clipboard that cannot be opened takes no text.
    clipboard.openFails = true;
    QVERIFY(!port.SetText("lost"));
    port.Leave();
    // Leaving stops the platform clipboard's monitoring.
    QVERIFY(!clipboard.IsMonitoring());
}

void QuillboxGuiTest::hotkeyPortMapsIdentifiersToKeys_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<unsigned>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<unsigned>("platformModifiers");
    // Ids 112 to 123 are F1 to F12, 8 is Backspace, and 48 and 57 are digits 0 and 9. Modifier
    // bits 1, 2 and 4 map to Ctrl, Shift and Alt, so 3 is Ctrl+Shift and 5 is Ctrl+Alt.
    QTest::newRow("Ctrl+F1") << 112 << 1U << int(HotkeyKey::F1) << unsigned(platform::kHotkeyCtrl);
    QTest::newRow("Ctrl+Shift+F12") << 123 << 3U << int(HotkeyKey::F12)
                                    << unsigned(platform::kHotkeyCtrl | platform::kHotkeyShift);
    QTest::newRow("Alt+Backspace") << 8 << 4U << int(HotkeyKey::Backspace) << unsigned(platform::kHotkeyAlt);
    QTest::newRow("Ctrl+Alt+0") << 48 << 5U << int(HotkeyKey::Digit0)
                                << unsigned(platform::kHotkeyCtrl | platform::kHotkeyAlt);
    QTest::newRow("Shift+9") << 57 << 2U << int(HotkeyKey::Digit9) << unsigned(platform::kHotkeyShift);
}

void QuillboxGuiTest::hotkeyPortMapsIdentifiersToKeys()
{
    QFETCH(int, id);
    QFETCH(unsigned, modifiers);
    QFETCH(int, key);
    QFETCH(unsigned, platformModifiers);
    platform::FakeGlobalHotkeys hotkeys;
    quillbox::HotkeysOnPlatform port(hotkeys);
    QVERIFY(port.Register(id, modifiers));
    QCOMPARE(int(hotkeys.registered.at(id).key), key);
    QCOMPARE(hotkeys.registered.at(id).modifiers, platformModifiers);
    port.Unregister(id);
    QVERIFY(hotkeys.registered.empty());

    // Owned by another program: refused and not held.
    hotkeys.taken.insert({platformModifiers, HotkeyKey(key)});
    // The taken set is keyed by platform modifiers and key, so the refusal comes from the
    // platform, and nothing stays registered.
    QVERIFY(!port.Register(id, modifiers));
    QVERIFY(hotkeys.registered.empty());
}

void QuillboxGuiTest::desktopPortLeavesThePasteToTheUserWithoutKeys()
{
    platform::RecordingPaste paste;
    std::vector<std::string> told;
    quillbox::DesktopOnPlatform port(
        paste, [] {}, [](const std::string&) {}, [&](const std::string& message) { told.push_back(message); });
    port.PasteIntoFocusedWindow();
    QCOMPARE(paste.pastes, 1);
    QVERIFY(told.empty());

    // A Wayland compositor without a virtual keyboard: no keys, and the user is asked to paste.
    paste.canPaste = false;
    // The platform reports that it cannot paste, so no paste is counted and the user is told to
    // press Ctrl+V instead.
    port.PasteIntoFocusedWindow();
    QCOMPARE(paste.pastes, 1);
    QCOMPARE(told, std::vector<std::string>{quillbox::DesktopOnPlatform::kPressCtrlV});
}

void QuillboxGuiTest::windowRunsTheProgramOnFakes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // Hotkeys Ctrl+Shift, slot keys Ctrl+Alt, capture on for slot 0.
    const std::string options =
        "[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r";
    std::ofstream(root / "Quillbox.ini", std::ios::binary) << options;

    platform::FakeClipboard clipboard;
    platform::FakeGlobalHotkeys hotkeys;
    // Ctrl+Alt+9 is the slot key for slot 9 under choice 4, so exactly one key is refused.
    hotkeys.taken.insert({platform::kHotkeyCtrl | platform::kHotkeyAlt, HotkeyKey::Digit9});
    platform::RecordingPaste paste;
    quillbox::DiskFolder folder(root);
    int beeps = 0;
    std::ostringstream errors;

    // The beep callback counts into `beeps`, and messages go to `errors` because there is no tray
    // to show them.
    quillbox::TrayWindow window({clipboard, hotkeys, paste, folder, [&] { ++beeps; }, &errors});
    QStringList shown; // the first item of each menu shown
    QPoint shownAt;
    QString choose; // the text of the item to choose in the next menu
    // Returns nullptr when `choose` is empty, as if the menu were dismissed.
    window.execMenu = [&](QMenu& menu, QPoint at) -> QAction* {
        shown << menu.actions().at(0)->text();
        shownAt = at;
        return choose.isEmpty() ? nullptr : FindAction(menu, choose);
    };
    int abouts = 0;
    window.showAbout = [&] { ++abouts; };
    window.Start();

    // 23 of the 24 keys; the one another program owns is told once, on the error stream as no tray is here.
    QCOMPARE(hotkeys.registered.size(), std::size_t(23));
    QVERIFY(errors.str().find("no system tray is available") != std::string::npos);
    const std::string taken =
        "quillbox: These keys are already taken by another program and do nothing in Quillbox: Ctrl+Alt+9.\n";
    QVERIFY(errors.str().find(taken) != std::string::npos);

    // No clip: a left click shows nothing, a right click the main menu.
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Trigger);
    // With no clip, a left click opens no menu.
    QVERIFY(shown.isEmpty());
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Context);
    QCOMPARE(shown, QStringList{QStringLiteral("About Quillbox")});

    clipboard.SimulateOutsideChange("fish & chips");
    QCOMPARE(window.TrayTip(), QStringLiteral("Quillbox - Slot 0 - 1 Clips"));
    clipboard.SimulateOutsideChange("hunter2", {{"x-kde-passwordManagerHint", "secret"}});
    // The clip marked as a password is not captured, so the count stays 1.
    QCOMPARE(window.TrayTip(), QStringLiteral("Quillbox - Slot 0 - 1 Clips"));

    // Ctrl+Shift+F1 puts clip 1 on the clipboard and pastes it; the paste is not captured again.
    QVERIFY(hotkeys.Press(112));
    QCOMPARE(paste.pastes, 1);
    QVERIFY(clipboard.content == std::optional<std::string>("fish & chips"));
    QCOMPARE(window.TrayTip(), QStringLiteral("Quillbox - Slot 0 - 1 Clips"));

    // Backspace: the clip menu at the screen's top right; a clip chosen there is not pasted.
    clipboard.SimulateOutsideChange("second");
    // Written with "&&" because BuildQMenu doubles each '&'.
    choose = QStringLiteral("F1 - fish && chips");
    QVERIFY(hotkeys.Press(8));
    QCOMPARE(shown.last(), QStringLiteral("Dismiss menu"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(shownAt.y(), screen.top());
    QVERIFY(shownAt.x() > screen.left() && shownAt.x() < screen.right());
    QVERIFY(clipboard.content == std::optional<std::string>("fish & chips"));
    // Choosing from the Backspace menu puts the clip on the clipboard but does not paste, so the
    // count stays 1.
    QCOMPARE(paste.pastes, 1);

    // The tray clip menu lists the clips; the main menu opens the about box.
    choose = QStringLiteral("Ctrl+Shift+F2   second");
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Trigger);
    QCOMPARE(shown.last(), QStringLiteral("Slot 0"));
    QVERIFY(clipboard.content == std::optional<std::string>("second"));
    choose = QStringLiteral("About Quillbox");
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Context);
    QCOMPARE(abouts, 1);

    // Ctrl+Shift+Space: the search picker; typing filters, Down chooses, Enter closes it and pastes.
    QVERIFY(hotkeys.Press(32));
    quillbox::SearchPopup& popup = window.searchPopup();
    QVERIFY(popup.isVisible());
    auto* query = popup.findChild<QLineEdit*>(QStringLiteral("query"));
    auto* list = popup.findChild<QListWidget*>(QStringLiteral("clips"));
    QVERIFY(query != nullptr && list != nullptr);
    QCOMPARE(list->count(), 2);
    QTest::keyClicks(query, QStringLiteral("C"));
    // "C" matches both clips regardless of case; adding "h" leaves only "fish & chips", and list
    // rows show '&' single.
    QCOMPARE(list->count(), 2); // "fish & chips", "second"
    QTest::keyClick(query, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClicks(query, QStringLiteral("h"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Slot 0  F1  fish & chips"));
    QTest::keyClick(query, Qt::Key_Return);
    QVERIFY(!popup.isVisible());
    // Return closes the picker and pastes the chosen clip; Escape below closes it with no paste.
    QCOMPARE(paste.pastes, 2);
    QVERIFY(clipboard.content == std::optional<std::string>("fish & chips"));
    QVERIFY(hotkeys.Press(32));
    QTest::keyClick(query, Qt::Key_Escape);
    QVERIFY(!popup.isVisible());
    QCOMPARE(paste.pastes, 2);
    // Closing lets go of the rows (and the folded clips behind them).
    QVERIFY(window.controller().picker.Rows().empty());
    // The newest clip comes first and is chosen; a double click pastes the clip clicked.
    QVERIFY(hotkeys.Press(32));
    // The picker opens with the newest clip on the first row, selected.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Slot 0  F2  second"));
    QCOMPARE(list->currentRow(), 0);
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(popup.isVisible());
    // A single click only moves the selection; a double click pastes the clicked clip and closes
    // the picker.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(!popup.isVisible());
    QCOMPARE(paste.pastes, 3);
    QVERIFY(clipboard.content == std::optional<std::string>("fish & chips"));

    // The program that copied exits: the newest clip takes the clipboard over.
    clipboard.SimulateOutsideChange("from a program that exits");
    clipboard.SimulateOwnerExit();
    // Once the owner exits, the newest clip is written back to the clipboard, and that is now clip
    // 3.
    QVERIFY(clipboard.content == std::optional<std::string>("from a program that exits"));
    QCOMPARE(window.TrayTip(), QStringLiteral("Quillbox - Slot 0 - 3 Clips"));

    // The twelfth clip beeps.
    for (int i = 4; i <= 13; ++i)
        clipboard.SimulateOutsideChange("clip " + std::to_string(i));
    QCOMPARE(beeps, 1);
    // 3 clips plus 10 copies is 13, yet the count stays at 12. Clip0_1 later holds "second", so
    // the oldest clip was dropped and "clip 13" is file 12.
    QCOMPARE(window.TrayTip(), QStringLiteral("Quillbox - Slot 0 - 12 Clips"));

    // A session about to end asks for a save: the files are written and the program goes on.
    window.SaveNow();
    QCOMPARE(ReadFile(root / "Clip0_12.TXT"), std::string("clip 13"));
    QCOMPARE(ReadFile(root / "Quillbox.ini"), options);
    QCOMPARE(hotkeys.registered.size(), std::size_t(23));
    QVERIFY(clipboard.IsMonitoring());
    // The files are removed so the closing step below is seen writing them again.
    std::filesystem::remove(root / "Clip0_1.TXT");
    std::filesystem::remove(root / "Quillbox.ini");

    // "Close Quillbox" is posted; once the loop runs, the slot and the options are on disk.
    choose = QStringLiteral("Close Quillbox");
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Context);
    // The close runs from the event loop, so the file is absent right after the click and appears
    // once QTRY_VERIFY spins the loop.
    QVERIFY(!std::filesystem::exists(root / "Clip0_1.TXT"));
    QTRY_VERIFY(std::filesystem::exists(root / "Clip0_1.TXT"));
    QCOMPARE(ReadFile(root / "Clip0_1.TXT"), std::string("second"));
    QCOMPARE(ReadFile(root / "Clip0_12.TXT"), std::string("clip 13"));
    QCOMPARE(ReadFile(root / "Quillbox.ini"), options);
    QVERIFY(hotkeys.registered.empty());
    QVERIFY(!clipboard.IsMonitoring());

    // Nothing acts after the shut-down.
    QVERIFY(!hotkeys.Press(112));
    window.OnTrayActivated(qtgui::TrayIcon::Activation::Context);
    QCOMPARE(abouts, 1);
}

void QuillboxGuiTest::windowTakesCommandsAndLooksAfterClipsInThePicker()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // No keys at all: the commands alone reach the clips.
    std::ofstream(root / "Quillbox.ini", std::ios::binary)
        << "[options]\rHotkeys=False\rNew Clips=0\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r";
    std::ofstream(root / "Clip0_1.TXT", std::ios::binary) << "one";
    std::ofstream(root / "Clip0_2.TXT", std::ios::binary) << "two";
    std::ofstream(root / "Clip0_3.TXT", std::ios::binary) << "three";

    platform::FakeClipboard clipboard;
    platform::FakeGlobalHotkeys hotkeys;
    platform::RecordingPaste paste;
    quillbox::DiskFolder folder(root);
    std::ostringstream errors;
    quillbox::TrayWindow window({clipboard, hotkeys, paste, folder, [] {}, &errors});
    int menus = 0;
    window.execMenu = [&](QMenu&, QPoint) -> QAction* {
        ++menus;
        return nullptr;
    };
    std::vector<std::string> edited;
    window.editClip = [&](const std::string& what, const std::string& text) -> std::optional<std::string> {
        edited.push_back(what + ": " + text);
        return text + ", edited";
    };
    window.Start();

    // Each command line gets a text answer at once: "ok" or "error" and a reason.
    QCOMPARE(window.OnCommandLine("clip 2"), std::string("ok"));
    QCOMPARE(paste.pastes, 1);
    QVERIFY(clipboard.content == std::optional<std::string>("two"));
    QCOMPARE(window.OnCommandLine("clip 4"), std::string("error slot 0 holds no clip 4"));
    QCOMPARE(window.OnCommandLine("paste everything"), std::string("error the command is not understood"));
    // The menu is shown after the answer has gone back, from the event loop.
    QCOMPARE(window.OnCommandLine("menu"), std::string("ok"));
    QCOMPARE(menus, 0);
    // The menu appears only once QTRY_COMPARE runs the event loop.
    QTRY_COMPARE(menus, 1);

    QCOMPARE(window.OnCommandLine("picker"), std::string("ok"));
    quillbox::SearchPopup& popup = window.searchPopup();
    QTRY_VERIFY(popup.isVisible());
    auto* query = popup.findChild<QLineEdit*>(QStringLiteral("query"));
    auto* list = popup.findChild<QListWidget*>(QStringLiteral("clips"));
    QVERIFY(query != nullptr && list != nullptr);
    // Down to "two", Ctrl+P: pinned and first.
    QTest::keyClick(query, Qt::Key_Down);
    QTest::keyClick(query, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P pins the selected clip, marks it with a star and moves it to the first row, keeping
    // it selected.
    QCOMPARE(list->item(0)->text(), QString::fromUtf8("Slot 0  F2  \u2605 two"));
    QCOMPARE(list->currentRow(), 0);
    // Down to "three", Delete: gone from the list and the files.
    QTest::keyClick(query, Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Slot 0  F3  three"));
    QTest::keyClick(query, Qt::Key_Delete);
    QCOMPARE(list->count(), 2);
    // Delete removes the clip's file as well as its row.
    QVERIFY(!std::filesystem::exists(root / "Clip0_3.TXT"));
    // Ctrl+E on the pinned clip: edited, saved, and the picker is back.
    QTest::keyClick(query, Qt::Key_Up);
    QTest::keyClick(query, Qt::Key_E, Qt::ControlModifier);
    QTRY_COMPARE(edited.size(), std::size_t(1));
    // editClip gets a label naming the slot and clip and the current text; the text it returns is
    // saved to that clip's file.
    QCOMPARE(edited[0], std::string("Slot 0, clip 2: two"));
    QCOMPARE(ReadFile(root / "Clip0_2.TXT"), std::string("two, edited"));
    // The picker comes back from the event loop after the edit, showing the new text.
    QTRY_VERIFY(popup.isVisible());
    QCOMPARE(list->item(0)->text(), QString::fromUtf8("Slot 0  F2  \u2605 two, edited"));
    popup.close();

    window.Shutdown();
    // The pin is saved as the later key "Pins=0:2" (slot 0, clip 2) after the seven positional
    // lines.
    QCOMPARE(ReadFile(root / "Quillbox.ini"),
             std::string("[options]\rHotkeys=False\rNew Clips=0\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\r"
                         "Current Slot=0\rPins=0:2\r"));
}

QTEST_MAIN(QuillboxGuiTest)
#include "QuillboxGuiTest.moc"
