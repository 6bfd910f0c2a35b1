#include "DecoderFixtures.h"
#include <pravex/TDecodersForm.h>
#include <testing/Child.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pravex;

class TDecodersFormTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDecodersForm> m_form;
    // Every stack handed to the check, in call order.
    std::vector<std::vector<DecoderRequest>> m_checked;
    // The check's reply: an empty value accepts the stack, and text is shown as the problem.
    std::optional<std::string> m_libraryAnswer;

    template <typename T>
    T* Child(const char* name)
    {
        return testsupport::Child<T>(m_form.get(), name);
    }

    QStringList Items(const char* list)
    {
        QStringList texts;
        auto* l = Child<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
        return texts;
    }

    void Pick(const QString& id)
    {
        auto* list = Child<QListWidget>("DecoderList");
        // List items read as the id, a dash and the description, so matching the id with the dash
        // avoids an id that merely begins another.
        const auto found = list->findItems(id + " –", Qt::MatchStartsWith);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.front());
    }

    void ChooseLine(const char* combo, const QString& value)
    {
        auto* c = Child<QComboBox>(combo);
        // Combo items carry the line's id as data, so the line is chosen by id rather than by the
        // shown text, which may add a name in brackets.
        const int index = c->findData(value);
        QVERIFY(index >= 0);
        c->setCurrentIndex(index);
    }

private slots:
    void init()
    {
        Analyzer analyzer;
        analyzer.Settings.Input = InputMode::DataLines;
        analyzer.State.Graph.Lines[5].Name = "SDA";
        m_form = std::make_unique<TDecodersForm>();
        m_checked.clear();
        m_libraryAnswer.reset();
        m_form->SetCheck([this](const std::vector<DecoderRequest>& stack) {
            m_checked.push_back(stack);
            return m_libraryAnswer;
        });
        m_form->Load(test::ThreeDecoders(), CaptureLineChoices(analyzer), {});
        m_form->show();
    }

    void filterAddAndStackRule()
    {
        QTest::keyClicks(Child<QLineEdit>("FilterEdit"), "inter");
        // The filter also matches descriptions: inter finds only i2c, through Inter-Integrated
        // Circuit.
        QCOMPARE(Items("DecoderList"), QStringList{"i2c – Inter-Integrated Circuit"});
        Child<QLineEdit>("FilterEdit")->clear();
        QCOMPARE(Items("DecoderList").size(), 3);

        // Only a decoder of the lines may go at the bottom.
        Pick("eeprom24xx");
        // eeprom24xx goes on top of i2c, so it is refused while the stack is empty.
        QVERIFY(!Child<QPushButton>("AddBt")->isEnabled());
        Pick("i2c");
        QVERIFY(Child<QPushButton>("AddBt")->isEnabled());
        QTest::mouseClick(Child<QPushButton>("AddBt"), Qt::LeftButton);
        QCOMPARE(Items("StackList"), QStringList{"1. i2c – I²C"});
        // The line named SDA is taken for the channel of that name; "—" is offered for none.
        QCOMPARE(Child<QComboBox>("channel_sda")->currentData().toString(), QStringLiteral("d5"));
        QCOMPARE(Child<QComboBox>("channel_scl")->currentText(), QStringLiteral("—"));
        // A named line is offered with its name in brackets.
        QCOMPARE(Child<QComboBox>("channel_scl")->itemText(6), QStringLiteral("d5 (SDA)"));

        // A second I²C bus or a UART would begin a stack of its own. Enter in the filter adds the decoder picked.
        Pick("i2c");
        QVERIFY(Child<QPushButton>("AddBt")->isEnabled());
        Pick("uart");
        QVERIFY(Child<QPushButton>("AddBt")->isEnabled());
        QTest::keyClicks(Child<QLineEdit>("FilterEdit"), "eeprom");
        QTest::keyClick(Child<QLineEdit>("FilterEdit"), Qt::Key_Return);
        QVERIFY(m_form->isVisible());
        // The eeprom entry names the decoder it sits on.
        QCOMPARE(Items("StackList"), (QStringList{"1. i2c – I²C", "2. eeprom24xx – 24xx EEPROM (nad i2c)"}));
        QCOMPARE(Child<QComboBox>("option_chip")->currentText(), QStringLiteral("generic"));

        // "Odebrat" on the top leaves the bottom one picked.
        QTest::mouseClick(Child<QPushButton>("RemoveBt"), Qt::LeftButton);
        QCOMPARE(Items("StackList"), QStringList{"1. i2c – I²C"});
        QCOMPARE(Child<QListWidget>("StackList")->currentRow(), 0);
    }

    void optionsAndValidationOnOk()
    {
        Pick("uart");
        QTest::mouseClick(Child<QPushButton>("AddBt"), Qt::LeftButton);
        auto* baud = Child<QLineEdit>("option_baudrate");
        // Options start at the decoder's default.
        QCOMPARE(baud->text(), QStringLiteral("115200"));
        baud->selectAll();
        QTest::keyClicks(baud, "9600");
        QTest::keyClick(baud, Qt::Key_Return); // no "O.K."
        QVERIFY(m_form->isVisible());
        Child<QComboBox>("option_parity")->setCurrentText("even");
        ChooseLine("channel_rx", "d0");
        Pick("uart");
        QVERIFY(Child<QPushButton>("AddBt")->isEnabled()); // a second UART, on another line

        m_form->Load(test::ThreeDecoders(), CaptureLineChoices(Analyzer{}), {});
        Pick("i2c");
        QTest::mouseClick(Child<QPushButton>("AddBt"), Qt::LeftButton);
        // Status lines only: the five names.
        QCOMPARE(Child<QComboBox>("channel_scl")->count(), 6);
        ChooseLine("channel_scl", "ACK");
        QTest::mouseClick(Child<QPushButton>("OKBt"), Qt::LeftButton);
        QVERIFY(m_form->isVisible());
        // Only scl is set, so the dialog's rule on required channels fails and names sda.
        QVERIFY(Child<QLabel>("ProblemLabel")->isVisible());
        QVERIFY(Child<QLabel>("ProblemLabel")->text().contains(QStringLiteral("chybí povinný kanál sda")));
        QVERIFY(m_checked.empty()); // the dialog's own rules first

        ChooseLine("channel_sda", "Busy");
        QVERIFY(!Child<QLabel>("ProblemLabel")->isVisible()); // mended: the message goes
        m_libraryAnswer = "Dekodér i2c selhal.";
        QTest::mouseClick(Child<QPushButton>("OKBt"), Qt::LeftButton);
        QVERIFY(m_form->isVisible());
        // The check's reply is shown word for word, and the dialog stays open.
        QCOMPARE(Child<QLabel>("ProblemLabel")->text(), QStringLiteral("Dekodér i2c selhal."));

        m_libraryAnswer.reset();
        QTest::mouseClick(Child<QPushButton>("OKBt"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        const std::vector<DecoderRequest> expected{{"i2c", {{"scl", "ACK"}, {"sda", "Busy"}}}};
        QVERIFY(m_form->Stack() == expected);
        // There are two checks in all: the one refused above and this one, which closes the dialog
        // and leaves a stack that holds only the two channel choices.
        QCOMPARE(m_checked.size(), std::size_t{2});
        QVERIFY(m_checked.back() == expected);
    }

    void firstStackKeepsOptionsSetBefore()
    {
        // An opening shows the stack in force with its values.
        Analyzer analyzer;
        analyzer.Settings.Input = InputMode::DataLines;
        m_form->Load(test::ThreeDecoders(), CaptureLineChoices(analyzer),
                     {{"uart", {{"rx", "d3"}, {"baudrate", "9600"}, {"format", "ascii"}}}});
        QCOMPARE(Items("StackList"), QStringList{"1. uart – UART"});
        QCOMPARE(Child<QComboBox>("channel_rx")->currentData().toString(), QStringLiteral("d3"));
        // tx was not in the loaded stack, so it shows —.
        QCOMPARE(Child<QComboBox>("channel_tx")->currentText(), QStringLiteral("—"));
        QCOMPARE(Child<QLineEdit>("option_baudrate")->text(), QStringLiteral("9600"));
        QCOMPARE(Child<QComboBox>("option_format")->currentText(), QStringLiteral("ascii"));
        // parity was not loaded either, so it shows its default.
        QCOMPARE(Child<QComboBox>("option_parity")->currentText(), QStringLiteral("none"));
        // Storno keeps nothing of what was changed.
        Child<QComboBox>("option_format")->setCurrentText("hex");
        QTest::mouseClick(Child<QPushButton>("StornoBt"), Qt::LeftButton);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        // Cancelling never runs the check.
        QVERIFY(m_checked.empty());
    }
};

QTEST_MAIN(TDecodersFormTest)
#include "TDecodersFormTest.moc"
