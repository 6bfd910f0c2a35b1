// The decoded annotation rows under the plot and the table of decoded items, on the offscreen platform.
#include "DecodedCapture.h"
#include "SimulatedWindow.h"

#include <pravex/AnnotationRows.h>
#include <pravex/DecodeRunner.h>
#include <pravex/TDecodedItemsForm.h>
#include <pravex/TMainForm.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pravex;

namespace {

std::shared_ptr<const DecodeResult> HandResult()
{
    auto r = std::make_shared<DecodeResult>();
    r->Rows = {{"uart", "rx-data", "uart: RX data"}, {"uart", "rx-bits", "uart: RX bits"}};
    r->Annotations = {
        {400, 600, "uart", 0, "rx-data", {"Data 0x41", "41"}},
        {800, 802, "uart", 1, "rx-bits", {"1"}},
    };
    r->SampleRate = 1e6;
    r->Samples = 1000;
    return r;
}

} // namespace

class DecodeViewTest : public QObject
{
    Q_OBJECT

    /// Outlives every window: the windows decode on it.
    std::unique_ptr<DecodeRunner> m_runner = std::make_unique<DecodeRunner>();
    std::unique_ptr<SimulatedWindow> m_window;

    /// The window on the simulated port, 100,000 samples at 1 MHz, shown at 800 x 600, decoding with
    /// `decoders`.
    TMainForm& Start(std::vector<DecoderRequest> decoders = {})
    {
        m_window = std::make_unique<SimulatedWindow>(m_runner.get());
        const auto settings = [decoders](Analyzer& a) {
            a.Settings.Decoders = decoders;
            a.Settings.BufferSize = 100000;
            a.Settings.Input = InputMode::DataLines;
            a.Settings.WindowWidth = 800;
            a.Settings.WindowHeight = 600;
        };
        if (m_window->Start(settings) != StartUpResult::Run)
            qFatal("start-up refused");
        m_window->form.show();
        if (!QTest::qWaitForWindowExposed(&m_window->form))
            qFatal("the window was not shown");
        m_window->form.PaintBox1->EnsurePainted();
        return m_window->form;
    }

private slots:
    void cleanup() { m_window.reset(); }

    void boxesLandOnTheColumnsOfTheirSamplesAndFollowTheView()
    {
        // 1,000 samples on columns 31..530: two samples a column, as the plot maps them.
        Analyzer analyzer;
        analyzer.State.ViewFirst = 1;
        analyzer.State.ViewLast = 1000;
        analyzer.State.PlotRight = 530;
        analyzer.State.Graph.Background = 0xFFFFFF;
        AnnotationRows rows(analyzer);
        rows.SetResult(HandResult());
        rows.resize(560, rows.WantedHeight());
        QCOMPARE(rows.WantedHeight(), 2 * rows.RowHeight());

        const QRgb fill = AnnotationRows::BoxColor(0).rgb();
        auto at = [&](const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
        const int y0 = rows.BoxLine(0).top() + 4; // in the boxes of the first row
        const int y1 = rows.BoxLine(1).top() + 4;

        // Samples 400..599 (0-based) are columns 231..330; the text is centred on them.
        QImage image = rows.grab().toImage();
        QCOMPARE(at(image, 228, y0), 0xFFFFFFFFu);
        QCOMPARE(at(image, 233, y0), fill);
        QCOMPARE(at(image, 328, y0), fill);
        QCOMPARE(at(image, 333, y0), 0xFFFFFFFFu);
        bool textAtCentre = false;
        for (int x = 262; x < 300; ++x)
            textAtCentre = textAtCentre || qGray(image.pixel(x, rows.BoxLine(0).center().y())) < 100;
        QVERIFY(textAtCentre);
        QCOMPARE(rows.LastLayout().at(0).Boxes.at(0).Text, std::string("Data 0x41"));
        // The bits row: one column, a box without text.
        QVERIFY(at(image, 431, y1) != 0xFFFFFFFFu);
        QCOMPARE(at(image, 429, y1), 0xFFFFFFFFu);
        QCOMPARE(at(image, 433, y1), 0xFFFFFFFFu);
        QCOMPARE(rows.LastLayout().at(1).Boxes.at(0).Text, std::string());
        // A tip gives the whole text of a box that shows less.
        QCOMPARE(rows.TipAt(431, y1), QStringLiteral("1"));
        QCOMPARE(rows.TipAt(280, y0), QStringLiteral("Data 0x41"));
        QCOMPARE(rows.TipAt(200, y0), QString());

        // Zoomed in on samples 401..900: one sample a column, the box moves and widens.
        analyzer.State.ViewFirst = 401;
        analyzer.State.ViewLast = 900;
        rows.Relayout();
        image = rows.grab().toImage();
        QCOMPARE(rows.LastLayout().at(0).Boxes.at(0).Left, 31);
        QCOMPARE(rows.LastLayout().at(0).Boxes.at(0).Right, 230);
        QCOMPARE(at(image, 225, y0), fill);
        QCOMPARE(at(image, 233, y0), 0xFFFFFFFFu);
        // The row's label hides none of it: it has a line of its own above the boxes, and the box shows
        // from its first column on, where the label once lay over it.
        for (std::size_t r = 0; r < 2; ++r) {
            QVERIFY(!rows.LabelRect(r).intersects(rows.BoxLine(r)));
            QVERIFY(!rows.LabelRect(r).intersects(rows.BoxLine(r == 0 ? 1 : 0)));
        }
        for (int x = 33; x < 80; x += 6)
            QCOMPARE(at(image, x, y0), fill);
        bool labelInk = false;
        for (int x = rows.LabelRect(0).left(); x < rows.LabelRect(0).right(); ++x)
            labelInk = labelInk || qGray(image.pixel(x, rows.LabelRect(0).center().y())) < 100;
        QVERIFY(labelInk);
    }

    void theWindowShowsRowsOnlyWithAResultAndTheyFollowNavigation()
    {
        TMainForm& f = Start({{"uart", {{"rx", "d0"}, {"baudrate", "100000"}}}});
        const QRect plot = f.PaintBox1->geometry();
        QVERIFY(!f.DecodeRows->isVisible());

        // "Ahoj" at 10 samples a bit from sample 50,000, as a new capture: the window's decoding run
        // hands its result to the rows and the table.
        test::WriteUart(m_window->analyzer, "Ahoj", 0, 10.0, 50000, 2);
        f.Decoding->CaptureChanged();
        QTRY_VERIFY_WITH_TIMEOUT(f.DecodeRows->isVisible(), 20000);
        const auto result = f.DecodeRows->Result();
        QVERIFY(result);
        QCOMPARE(f.DecodedItemsForm->Table->model()->rowCount() > 0, true);
        const int rowsHeight = f.DecodeRows->WantedHeight();
        QVERIFY(rowsHeight > 0);
        QCOMPARE(f.PaintBox1->geometry(), plot.adjusted(0, 0, 0, -rowsHeight));
        QCOMPARE(f.DecodeRows->geometry(),
                 QRect(plot.left(), plot.bottom() + 1 - rowsHeight, plot.width(), rowsHeight));

        // The whole capture: the four bytes share a few columns, a merged box and no text.
        f.PaintBox1->EnsurePainted();
        auto dataRow = [&] {
            for (const AnnotationRowLayout& row : f.DecodeRows->LastLayout())
                if (result->Rows.at(row.Row).Row == "rx-data")
                    return row.Boxes;
            return std::vector<AnnotationBox>{};
        };
        QVERIFY(!dataRow().empty());
        for (const AnnotationBox& b : dataRow())
            QVERIFY(b.Text.empty());

        // An item of the table picked: the view centres on it (the plot repaints, the rows follow).
        f.DecodedItems1->trigger();
        QVERIFY(f.DecodedItemsForm->isVisible());
        QTableView* table = f.DecodedItemsForm->Table;
        auto itemRow = [table](const QString& text) {
            for (int r = 0; r < table->model()->rowCount(); ++r)
                if (table->model()->index(r, 2).data().toString() == text)
                    return r;
            return -1;
        };
        const int firstData = itemRow(QStringLiteral("41"));
        const int secondData = itemRow(QStringLiteral("68"));
        QVERIFY(firstData >= 0 && secondData > firstData);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(firstData, 2)).center());
        QCOMPARE(m_window->analyzer.State.ViewFirst > 1, true);
        // Zoomed in far enough for the bytes' texts.
        for (int i = 0; i < 9; ++i)
            f.PlusBtClick();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(firstData, 2)).center());
        f.PaintBox1->EnsurePainted();
        const std::int32_t cursor = m_window->main.View.Plot.Cursors.Cursor1Sample;
        QVERIFY(m_window->main.View.Plot.Cursors.Cursor1Shown);
        QVERIFY(cursor >= m_window->analyzer.State.ViewFirst && cursor <= m_window->analyzer.State.ViewLast);
        QVERIFY(std::abs((m_window->analyzer.State.ViewFirst + m_window->analyzer.State.ViewLast) / 2 - cursor) <= 1);
        QStringList texts;
        for (const AnnotationBox& b : dataRow())
            texts << QString::fromStdString(b.Text);
        QVERIFY2(texts.contains(QStringLiteral("41")), qPrintable(texts.join(',')));

        // Enter on the next byte jumps there too.
        table->setCurrentIndex(table->model()->index(secondData, 0));
        const std::int32_t before = m_window->analyzer.State.ViewFirst;
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(m_window->analyzer.State.ViewFirst > before);

        // With the overview strip the rows stay between the traces and the strip.
        f.ShowOverview1->trigger();
        QVERIFY(f.Overview1->isVisible());
        QCOMPARE(f.DecodeRows->geometry().top(), f.PaintBox1->geometry().bottom() + 1);
        QCOMPARE(f.DecodeRows->height(), rowsHeight);
        QVERIFY(f.DecodeRows->geometry().bottom() < f.Overview1->geometry().top());
        f.ShowOverview1->trigger();
        QCOMPARE(f.DecodeRows->geometry().top(), f.PaintBox1->geometry().bottom() + 1);

        // No result: the layout is as it was before any.
        f.ShowDecodeResult(nullptr);
        QVERIFY(!f.DecodeRows->isVisible());
        QCOMPARE(f.PaintBox1->geometry(), plot);
        QCOMPARE(table->model()->rowCount(), 0);
    }

    void aFailedCsvSaveIsReported()
    {
        TDecodedItemsForm form;
        form.SetResult(HandResult());
        QCOMPARE(form.Table->model()->rowCount(), 2);
        QCOMPARE(form.Table->model()->index(0, 0).data().toString(), QStringLiteral("400.000 us"));
        std::string message;
        form.onError = [&](const std::string& m) { message = m; };
        QTemporaryDir dir;
        QVERIFY(!form.SaveCsv(dir.path())); // a folder under the name
        QVERIFY2(message.find("se nepodařilo uložit") != std::string::npos, message.c_str());
        QVERIFY(form.SaveCsv(dir.filePath(QStringLiteral("items.csv"))));
    }
};

QTEST_MAIN(DecodeViewTest)
#include "DecodeViewTest.moc"
