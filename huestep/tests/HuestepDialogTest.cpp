/*
 * Runs the real HuestepDialog over a HuestepController wired to the application clipboard through
 * QtClipboard and to a prompt recorder. init gives each test function a fresh temporary options
 * folder. StartDialog puts text on the clipboard before building the controller and dialog, so
 * that text appears in the text box. Tests then find widgets by object name, drive them with
 * simulated mouse and key events, and check the clipboard, the widgets, the recorded prompts and
 * the options file.
 */
#include <huestep/HuestepDialog.h>
#include <qtgui/QtClipboard.h>
#include <testing/Child.h>
#include <testing/TempDir.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace huestep;

namespace {

// Errors are kept as QStrings to compare with QStringList, ChooseColor always answers as if
// cancelled, and the about box is only counted.
class RecordingPrompts : public HuestepPrompts
{
public:
    QStringList errors;
    int aboutBoxes = 0;

    void ShowError(const std::string& text) override { errors << QString::fromStdString(text); }
    std::optional<Rgb> ChooseColor(Rgb) override { return std::nullopt; }
    void ShowAbout(const std::string&, const std::string&) override { ++aboutBoxes; }
};

} // namespace

class HuestepDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempDir> m_folder;
    std::unique_ptr<HuestepOptions> m_options;
    qtgui::QtClipboard m_clipboard;
    RecordingPrompts m_prompts;
    // The dialog is built over *m_controller, so the controller lives in the fixture and is only
    // replaced by the next StartDialog, after the previous test's dialog has been destroyed.
    std::unique_ptr<HuestepController> m_controller;

    std::unique_ptr<HuestepDialog> StartDialog(const QString& clipboardText)
    {
        QGuiApplication::clipboard()->setText(clipboardText);
        m_controller = std::make_unique<HuestepController>(*m_options, m_clipboard, m_prompts);
        auto dialog = std::make_unique<HuestepDialog>(*m_controller);
        dialog->show();
        return dialog;
    }

    QString OptionsFile() const { return QString::fromStdString(m_folder->File("QUENTARO.INI")); }

private slots:
    // Qt Test calls init before each test function; the folder must exist before the options that
    // take its path, and the prompts are reset so earlier errors do not carry over.
    void init()
    {
        m_folder = std::make_unique<testsupport::TempDir>("huestep-dialog");
        m_options = std::make_unique<HuestepOptions>(m_folder->path());
        m_prompts = RecordingPrompts();
    }

    void startShowsClipboardTextSelectedInTheFirstControl()
    {
        auto dialog = StartDialog(QStringLiteral("Hello"));
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* text = testsupport::Child<QLineEdit>(dialog.get(), "textEdit");
        QCOMPARE(text->text(), QStringLiteral("Hello"));
        QCOMPARE(text->selectedText(), QStringLiteral("Hello"));
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Huestep"));
        // Stay on top is on by default, as the controller starts with it set when no options file
        // exists.
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // The tab order of the template: text, the buttons, then the colour boxes and the check box.
    void tabOrderFollowsTheTemplate()
    {
        auto dialog = StartDialog(QStringLiteral("Hello"));
        QStringList order;
        QWidget* widget = testsupport::Child<QLineEdit>(dialog.get(), "textEdit");
        // Walks eleven steps along the focus chain from the text box, collecting object names.
        for (int i = 0; i < 11; ++i, widget = widget->nextInFocusChain())
            order << widget->objectName();
        QCOMPARE(order,
                 QStringList({"textEdit", "color1Button", "color2Button", "reloadButton", "dumpButton", "quitButton",
                              "clearButton", "swapButton", "color1Edit", "color2Edit", "symmetricalCheck"}));
    }

    void dumpHtmlPutsTheResultOnTheClipboard()
    {
        auto dialog = StartDialog(QStringLiteral("a&c"));
        testsupport::Child<QLineEdit>(dialog.get(), "color2Edit")->setText(QStringLiteral("ff"));
        QTest::mouseClick(testsupport::Child<QPushButton>(dialog.get(), "dumpButton"), Qt::LeftButton);

        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#7F0000\">&amp;</FONT>"
                                "<FONT COLOR=\"#FF0000\">c</FONT>"));
        QCOMPARE(testsupport::Child<QLineEdit>(dialog.get(), "color2Edit")->text(), QStringLiteral("#FF0000"));
        QVERIFY(m_prompts.errors.isEmpty());
    }

    void dumpHtmlOfTwoCharactersShowsTheMessageAndLeavesTheClipboardAlone()
    {
        auto dialog = StartDialog(QStringLiteral("keep me"));
        auto* text = testsupport::Child<QLineEdit>(dialog.get(), "textEdit");
        // Clear, then type, so the box holds exactly two characters; the clipboard, still "keep
        // me" from the start, must stay unchanged.
        text->clear();
        QTest::keyClicks(text, QStringLiteral("ab"));
        QTest::mouseClick(testsupport::Child<QPushButton>(dialog.get(), "dumpButton"), Qt::LeftButton);

        QCOMPARE(m_prompts.errors, QStringList{QStringLiteral("At least three characters needed!")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
    }

    // Enter presses the focused button; in the text box it presses nothing.
    void enterPressesOnlyTheFocusedButton()
    {
        auto dialog = StartDialog(QStringLiteral("abc"));
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* text = testsupport::Child<QLineEdit>(dialog.get(), "textEdit");
        // Replaced after start so any dump would show; Return in the text box must leave it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));

        auto* dump = testsupport::Child<QPushButton>(dialog.get(), "dumpButton");
        dump->setFocus();
        // With the dump button focused, Return dumps the box's "abc" in the quoted default form,
        // all black since no colour was set.
        QTest::keyClick(dump, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("<FONT COLOR=\"#000000\">a</FONT><FONT COLOR=\"#000000\">b</FONT>"
                                "<FONT COLOR=\"#000000\">c</FONT>"));
        QVERIFY(m_prompts.errors.isEmpty());
    }

    // An over-long clipboard text gives the sample text at start, but an empty box at "Reload".
    void reloadAndStartDifferOnAnOverLongClipboardText()
    {
        auto dialog = StartDialog(QString(2049, QLatin1Char('x')));
        auto* text = testsupport::Child<QLineEdit>(dialog.get(), "textEdit");
        QCOMPARE(text->text(), QString::fromStdU32String(HuestepController::kSampleText));

        QTest::mouseClick(testsupport::Child<QPushButton>(dialog.get(), "reloadButton"), Qt::LeftButton);
        QCOMPARE(text->text(), QString());

        QGuiApplication::clipboard()->setText(QStringLiteral("fresh"));
        // After the Reload that emptied the box, a fresh clipboard text fills it again and is
        // selected.
        QTest::mouseClick(testsupport::Child<QPushButton>(dialog.get(), "reloadButton"), Qt::LeftButton);
        QCOMPARE(text->text(), QStringLiteral("fresh"));
        QCOMPARE(text->selectedText(), QStringLiteral("fresh"));
    }

    // A right click on the dialog's own surface opens the menu with the flags checked; one on a
    // control does not.
    void contextMenuOpensOnTheSurfaceWithTheFlagsChecked()
    {
        auto dialog = StartDialog(QStringLiteral("Hello"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Set directly in the controller, so the menu must read the current state and show Valid
        // HTML unchecked.
        m_controller->state.validHtml = false;
        // The zero-delay timer is queued before the press so it runs once the popup is open,
        // records each entry with "+" when checked or "-" for a separator, then closes the menu;
        // with no popup the list stays empty.
        const auto rightClick = [this](QWidget* target, QPoint pos) {
            QStringList entries;
            QTimer::singleShot(0, this, [&entries] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr)
                    return;
                for (QAction* action : menu->actions())
                    entries << (action->isSeparator() ? QStringLiteral("-")
                                                      : action->text() + (action->isChecked() ? "+" : ""));
                menu->close();
            });
            QTest::mousePress(target, Qt::RightButton, {}, pos);
            QTest::qWait(50);
            return entries;
        };
        // Right of the check box, below "QUIT": no control there.
        const QPoint surface = dialog->Units().Rect(212, 28, 0, 0).topLeft();
        QCOMPARE(rightClick(dialog.get(), surface), QStringList({"Stay on top+", "Valid HTML", "-", "About"}));
        QCOMPARE(rightClick(testsupport::Child<QPushButton>(dialog.get(), "quitButton"), QPoint(5, 5)), QStringList());
    }

    // Menu commands change the flags at once, but they reach the options file only at the end,
    // and Esc ends the dialog the way "QUIT" does.
    void menuFlagsApplyAtOnceAndAreStoredWhenTheDialogEnds()
    {
        auto dialog = StartDialog(QStringLiteral("abc"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Changing window flags hides a visible widget in Qt, so the visibility check matters
        // after the stay-on-top flag is dropped.
        dialog->Command(HuestepDialog::kStayOnTop);
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(dialog->isVisible());
        dialog->Command(HuestepDialog::kValidHtml);
        testsupport::Child<QCheckBox>(dialog.get(), "symmetricalCheck")->setChecked(true);
        QTest::mouseClick(testsupport::Child<QPushButton>(dialog.get(), "dumpButton"), Qt::LeftButton);
        // The loose form leaves the colour unquoted and closes only once, at the end.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("<FONT COLOR=#000000>a<FONT COLOR=#000000>b<FONT COLOR=#000000>c</FONT>"));
        QVERIFY(!QFile::exists(OptionsFile()));

        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Esc must end the dialog exactly once, like QUIT, and only then are the three flags
        // stored.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
        profile::PrivateProfile ini(OptionsFile().toStdString());
        QCOMPARE(ini.Find("huestep", "sym"), std::optional<std::string>("1"));
        QCOMPARE(ini.Find("huestep", "validHTML"), std::optional<std::string>("0"));
        QCOMPARE(ini.Find("huestep", "topmost"), std::optional<std::string>("0"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is declared in this source.
QTEST_MAIN(HuestepDialogTest)
#include "HuestepDialogTest.moc"
