/*
 * Drives the colours-and-names dialog through its widgets, finding each child by object name, and
 * checks what reaches the shared Analyzer and the stored settings. Before every test, init builds
 * a fresh analyzer, settings folder and dialog. It also installs a repaint counter and a colour
 * chooser that records the colour it opens with and returns m_answer. A test sets the answer,
 * clicks a swatch, then presses O.K., Storno or another button and compares the analyzer's lines.
 * The last test checks the about box.
 */
#include <pravex/IniFileUnit.h>
#include <pravex/TAboutForm.h>
#include <pravex/TColorsForm.h>
#include <testing/Child.h>
#include <testing/TempDir.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pravex;

Q_DECLARE_METATYPE(pravex::InputMode)

class TColorsFormTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TempDir> m_dir;
    Analyzer m_analyzer;
    // Counts calls of the repaint callback given to the dialog.
    int m_repaints = 0;
    QList<QColor> m_chooserOpenedWith;
    // The value the chooser returns; an empty value stands for a cancelled chooser.
    std::optional<QColor> m_answer;
    std::unique_ptr<TColorsForm> m_form;

    template <typename T>
    T* Child(const char* name)
    {
        return testsupport::Child<T>(m_form.get(), name);
    }

    void Click(const char* name) { QTest::mouseClick(Child<QWidget>(name), Qt::LeftButton); }

    void Show()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    /// Picks `color` in the chooser opened by a click on a swatch.
    void Pick(const char* swatch, QColor color)
    {
        m_answer = color;
        Click(swatch);
    }

    TChannel& Line(int n) { return m_analyzer.State.Graph.Lines[static_cast<std::size_t>(n)]; }

private slots:
    void init()
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        m_analyzer = Analyzer();
        m_analyzer.State.WinDir = m_dir->path();
        m_repaints = 0;
        m_chooserOpenedWith.clear();
        m_answer.reset();
        // The form is rebuilt last, after the analyzer and folder it reads have been reset.
        m_form = std::make_unique<TColorsForm>(m_analyzer, [this] { ++m_repaints; });
        m_form->SetColorChooser([this](QWidget*, const QColor& initial) {
            m_chooserOpenedWith << initial;
            return m_answer;
        });
    }

    void layoutFollowsTheInputMode_data()
    {
        QTest::addColumn<InputMode>("input");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("okTop");
        QTest::addColumn<int>("cursorsTop");
        QTest::addColumn<int>("height");
        // okTop and height differ by 96 between the two rows of data, that is 32 pixels for each
        // of the three rows the status lines do not use.
        QTest::newRow("data lines") << InputMode::DataLines
                                    << QStringList{"d7", "d6", "d5", "d4", "d3", "d2", "d1", "d0"} << 320 << 336 << 371;
        QTest::newRow("status lines") << InputMode::StatusLines << QStringList{"Busy", "ACK", "PE", "Sel", "Err"} << 224
                                      << 240 << 275;
    }
    void layoutFollowsTheInputMode()
    {
        QFETCH(InputMode, input);
        QFETCH(QStringList, labels);
        QFETCH(int, okTop);
        QFETCH(int, cursorsTop);
        QFETCH(int, height);
        m_analyzer.Settings.Input = input;
        Show();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Barvy & názvy grafů"));
        QStringList shown;
        for (int i = 0; i < 8; ++i) {
            auto* label = Child<QLabel>(QStringLiteral("Label%1").arg(6 + i).toLatin1().constData());
            QVERIFY(label->font().bold());
            if (label->isVisible())
                shown << label->text();
            const QByteArray line = QByteArray::number(7 - i);
            QCOMPARE(Child<QWidget>("b" + line + "name")->isVisible(), i < labels.size());
            QCOMPARE(Child<QWidget>("b" + line + "line")->isVisible(), i < labels.size());
        }
        QCOMPARE(shown, labels);
        QCOMPARE(Child<QWidget>("OK")->geometry(), QRect(200, okTop, 89, 33));
        QCOMPARE(Child<QWidget>("cursCol")->geometry(), QRect(152, cursorsTop, 22, 22));
        QCOMPARE(Child<QWidget>("b7line")->geometry(), QRect(152, 32, 22, 22));
        QCOMPARE(Child<QWidget>("b7name")->geometry(), QRect(60, 32, 80, 21));
        QVERIFY(Child<QPushButton>("OK")->font().bold());
        QVERIFY(!Child<QPushButton>("BitBtn3")->font().bold());
        // The status-line dialog is three rows shorter.
        QCOMPARE(m_form->height(), height);
    }

    // Rows hidden for the status lines keep their values through an "O.K.".
    void hiddenRowsSurviveAConfirmation()
    {
        m_analyzer.Settings.Input = InputMode::StatusLines;
        Line(0).Name = "clock";
        Line(0).Color = 0x00FF00;
        Line(2).Color = 0x8000000F; // a system colour stays one
        Show();
        QCOMPARE(Child<QLineEdit>("b0name")->text(), QStringLiteral("clock"));
        Pick("b7line", Qt::red);
        Click("OK");
        QCOMPARE(Line(0).Name, std::string("clock"));
        QCOMPARE(Line(0).Color, TColor{0x00FF00});
        QCOMPARE(Line(2).Color, TColor{0x8000000F});
        // Red from the chooser is stored as 0x0000FF, so TColor keeps red in the low byte and blue
        // in the high one.
        QCOMPARE(Line(7).Color, TColor{0x0000FF});
    }

    void chooserOpensWithTheColourChosenLast()
    {
        Show();
        Pick("b5line", QColor(0x11, 0x22, 0x33));
        m_answer.reset(); // cancelled: neither the swatch nor the chooser's colour change
        Click("Background");
        Pick("cursCol", QColor(0x44, 0x55, 0x66));
        // Each chooser opens with the colour chosen last, not the swatch's own. It opens with
        // black first, then 0x112233 for Background, and still 0x112233 for cursCol because the
        // cancel changed nothing.
        QCOMPARE(m_chooserOpenedWith, (QList<QColor>{Qt::black, QColor(0x11, 0x22, 0x33), QColor(0x11, 0x22, 0x33)}));

        // Storno keeps the shared values; the dialog still asks for a repaint.
        Click("BitBtn2");
        QCOMPARE(Line(5).Color, TColor{0xFF0000});
        QCOMPARE(m_repaints, 1);

        Show();
        QCOMPARE(m_form->Values().LineColors[2], TColor{0xFF0000}); // reloaded from the shared values
        Pick("b5line", QColor(0x11, 0x22, 0x33));
        Click("OK");
        // QColor(0x11, 0x22, 0x33) lands as 0x332211, the same byte swap as red above; the
        // untouched background is still white.
        QCOMPARE(Line(5).Color, TColor{0x332211});
        QCOMPARE(m_analyzer.State.Graph.Background, TColor{0xFFFFFF});
        QCOMPARE(m_repaints, 2);
    }

    void namesTakeNineCharacters()
    {
        m_analyzer.Settings.Input = InputMode::DataLines;
        Show();
        auto* name = Child<QLineEdit>("b0name");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("abcdefghijkl"));
        // Only nine of the twelve typed characters are taken.
        QCOMPARE(name->text(), QStringLiteral("abcdefghi"));
        Click("OK");
        QCOMPARE(Line(0).Name, std::string("abcdefghi"));
    }

    void saveStoresAndOriginalColoursRestore()
    {
        Show();
        Pick("b3line", QColor(0, 0, 0x80));
        Child<QLineEdit>("b3name")->setText(QStringLiteral("Čas"));
        Click("BitBtn3"); // "Uložit nastavení": shared and stored, the dialog stays open
        QVERIFY(m_form->isVisible());
        // Navy, QColor 0x000080, becomes TColor 0x800000; the one click shares it and causes one
        // repaint.
        QCOMPARE(Line(3).Color, TColor{0x800000});
        QCOMPARE(m_repaints, 1);
        Click("BitBtn2"); // Storno keeps what was saved
        QCOMPARE(Line(3).Name, std::string("Čas"));

        Analyzer fresh;
        fresh.State.WinDir = m_dir->path();
        LoadColors(fresh);
        // A fresh analyzer loading from the same folder shows that the values reached the stored
        // settings.
        QCOMPARE(fresh.State.Graph.Lines[3].Color, TColor{0x800000});
        QCOMPARE(fresh.State.Graph.Lines[3].Name, std::string("Čas"));

        // An unsaved "O.K.", then "Původní barvy": the stored values come back at once.
        Show();
        Pick("b3line", QColor(0, 0x80, 0));
        Click("OK");
        QCOMPARE(Line(3).Color, TColor{0x008000});
        Show();
        const int before = m_repaints;
        Click("BitBtn1");
        // Původní barvy puts back the stored colour, not the unsaved green.
        QCOMPARE(Line(3).Color, TColor{0x800000});
        QCOMPARE(m_form->Values().LineColors[4], TColor{0x800000});
        QCOMPARE(m_repaints, before + 1);
        Click("BitBtn2"); // and Storno does not undo it
        QCOMPARE(Line(3).Color, TColor{0x800000});
    }

    void aboutBoxNamesTheProgramAndItsVersion()
    {
        TAboutForm about(QStringLiteral("2.0beta"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QStringList texts;
        for (QLabel* label : about.findChildren<QLabel*>())
            texts << label->text();
        // The label texts are joined, so the name and version may sit in any label.
        QVERIFY2(texts.join(' ').contains("Pravex"), qPrintable(texts.join('|')));
        QVERIFY2(texts.join(' ').contains("2.0beta"), qPrintable(texts.join('|')));
        QTest::mouseClick(about.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TColorsFormTest)
#include "TColorsFormTest.moc"
