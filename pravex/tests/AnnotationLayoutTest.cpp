#include <pravex/AnnotationLayout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace pravex {

void PrintTo(const AnnotationBox& b, std::ostream* os)
{
    *os << "columns " << b.Left << ".." << b.Right << " \"" << b.Text << "\" colour " << b.ColorIndex << " annotation "
        << b.Annotation << " count " << b.Count;
}

namespace {

Annotation Item(std::uint64_t start, std::uint64_t end, std::vector<std::string> texts, int cls = 0,
                std::string row = "data")
{
    return Annotation{start, end, "uart", cls, std::move(row), std::move(texts)};
}

std::shared_ptr<const DecodeResult> Result(std::vector<Annotation> annotations)
{
    auto r = std::make_shared<DecodeResult>();
    r->Rows = {{"uart", "data", "uart: RX data"}, {"uart", "tx", "uart: TX data"}, {"uart", "bits", "uart: RX bits"}};
    r->Annotations = std::move(annotations);
    r->SampleRate = 1e6;
    r->Samples = 100000;
    return r;
}

TEST(AnnotationList, KeepsEveryFieldCompactlyWithEachListOfTextsOnce)
{
    // A UART's run: a byte with its longest-first texts, bits of "0" and "1", a warning without text, and
    // a second UART (another instance) on the same row id.
    const std::vector<Annotation> given = {
        {0, 10, "uart", 0, "rx-data", {"Start bit", "Start", "S"}, 0},
        {10, 20, "uart", 1, "rx-bits", {"1"}, 0},
        {20, 30, "uart", 1, "rx-bits", {"0"}, 0},
        {30, 40, "uart", 5, "rx-warnings", {}, 0},
        {5, 90, "uart", 0, "rx-data", {"Start bit", "Start", "S"}, 1},
        {90, 99, "i2c", 7, "addr-data", {"Address write: 50", "AW: 50", "50"}, 2},
    };
    AnnotationList list;
    for (const Annotation& a : given)
        list.push_back(a);
    ASSERT_EQ(list.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        const AnnotationRef a = list[i];
        EXPECT_EQ(a.Start, given[i].Start) << i;
        EXPECT_EQ(a.End, given[i].End) << i;
        EXPECT_EQ(a.Decoder, given[i].Decoder) << i;
        EXPECT_EQ(a.Class, given[i].Class) << i;
        EXPECT_EQ(a.Row, given[i].Row) << i;
        EXPECT_EQ(a.Instance, given[i].Instance) << i;
        EXPECT_EQ(std::vector<std::string>(a.Texts.begin(), a.Texts.end()), given[i].Texts) << i;
    }
    EXPECT_EQ(list.Kinds().size(), 5u); // rx-data twice: one for each instance
    EXPECT_NE(list[0].Kind, list[4].Kind);

    // A million bits and bytes of a busy line: far below the 170 bytes a whole Annotation takes.
    AnnotationList busy;
    for (std::uint64_t k = 0; k < 1'000'000; ++k) {
        const bool byte = k % 9 == 8;
        busy.push_back(
            {k * 10, k * 10 + 10, "uart", byte ? 0 : 1, byte ? "rx-data" : "rx-bits",
             byte ? std::vector<std::string>{std::to_string(k % 256)} : std::vector<std::string>{k % 2 ? "1" : "0"},
             0});
    }
    busy.Finish();
    EXPECT_LE(busy.MemoryBytes(), 40u * busy.size());
    EXPECT_EQ(busy[17].Texts.front(), std::to_string(17 % 256));
}

// Six pixels a character, as a small fixed font would measure.
int Width(std::string_view text)
{
    return 6 * static_cast<int>(text.size());
}

/// One sample a column from sample position `first` (1-based, as the plot counts) over columns 31..130.
AnnotationView View(double first, double perColumn = 1.0)
{
    return AnnotationView{first, perColumn, 31, 130};
}

std::vector<AnnotationBox> Row0(const std::vector<Annotation>& items, const AnnotationView& view)
{
    const AnnotationIndex index(Result(items));
    return LayoutAnnotationRows(index, view, Width).at(0).Boxes;
}

TEST(AnnotationLayout, TextShortensToItsSpanThenBecomesABox)
{
    const std::vector<std::string> texts{"Adresa 0x50", "A 0x50", "50"}; // 66, 36 and 12 pixels
    const struct
    {
        const char* What;
        std::uint64_t Length;
        std::string Text;
        std::int32_t Right;
    } cases[] = {
        {"the longest fits", 72, "Adresa 0x50", 102}, {"one pixel short of the longest", 71, "A 0x50", 101},
        {"the middle one fits", 42, "A 0x50", 72},    {"only the shortest", 41, "50", 71},
        {"nothing fits: a box", 17, "", 47},          {"one sample: still its column", 1, "", 31},
    };
    for (const auto& c : cases) {
        const auto boxes = Row0({Item(0, c.Length, texts, 2)}, View(1.0));
        ASSERT_EQ(boxes.size(), 1u) << c.What;
        EXPECT_EQ(boxes[0].Left, 31) << c.What;
        EXPECT_EQ(boxes[0].Right, c.Right) << c.What;
        EXPECT_EQ(boxes[0].Text, c.Text) << c.What;
        EXPECT_EQ(boxes[0].ColorIndex, 2) << c.What;
    }
}

TEST(AnnotationLayout, ClipsToTheViewAndLeavesOutWhatLiesOff)
{
    // The view shows samples 100..199 (0-based) on columns 31..130.
    const auto boxes = Row0(
        {
            Item(0, 90, {"before"}),
            Item(50, 150, {"left part", "left"}), // shown on columns 31..80: room for 44 pixels
            Item(120, 140, {"in"}),               // 51..70
            Item(190, 400, {"right part"}),       // 121..130
            Item(200, 210, {"just after the view"}),
        },
        View(101.0));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (AnnotationBox{31, 80, "left", 0, 1, 1}));
    EXPECT_EQ(boxes[1], (AnnotationBox{51, 70, "in", 0, 2, 1}));
    // Ten columns leave four pixels for a text: none of its fits.
    EXPECT_EQ(boxes[2], (AnnotationBox{121, 130, "", 0, 3, 1}));
}

TEST(AnnotationLayout, ItemsWithinOneColumnMergeIntoOneBox)
{
    // 100 samples a column: a run of byte-long items shrinks into a column each.
    std::vector<Annotation> items;
    for (std::uint64_t s = 0; s < 2000; s += 40)
        items.push_back(Item(s, s + 40, {"Data 0x41", "41"}, 1));
    items.push_back(Item(5000, 5040, {"Data 0x42", "42"}, 1)); // alone, after a gap
    items.push_back(Item(6000, 8000, {"Data 0x43", "43"}, 1)); // twenty columns: a text
    // A frame starting among the merged ones reaches far past them: it is no part of their box, and the
    // run after its start begins a box of its own.
    items.push_back(Item(1000, 4000, {"Paket 1", "P"}, 2));
    const auto boxes = Row0(items, View(1.0, 100.0));
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0], (AnnotationBox{31, 41, "", 1, 0, 26}));
    EXPECT_EQ(boxes[1], (AnnotationBox{41, 70, "P", 2, 52, 1}));
    EXPECT_EQ(boxes[2], (AnnotationBox{41, 51, "", 1, 26, 24}));
    EXPECT_EQ(boxes[3], (AnnotationBox{81, 81, "", 1, 50, 1}));
    EXPECT_EQ(boxes[4], (AnnotationBox{91, 110, "43", 1, 51, 1}));
}

TEST(AnnotationLayout, ShownRowsKeepTheirOrderAndLabels)
{
    const AnnotationIndex index(Result({
        Item(10, 20, {"b"}, 5, "bits"),
        Item(0, 50, {"D"}, 0, "data"),
        Item(0, 50, {"stray"}, 9, "no-such-row"),
    }));
    // The TX row holds nothing: it takes no room.
    const auto rows = LayoutAnnotationRows(index, View(1.0), Width);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Label, "uart: RX data");
    EXPECT_EQ(rows[1].Label, "uart: RX bits");
    EXPECT_EQ(rows[1].Row, 2u);
    ASSERT_EQ(rows[0].Boxes.size(), 1u);
    EXPECT_EQ(rows[0].Boxes[0].Text, "D");
    ASSERT_EQ(rows[1].Boxes.size(), 1u);
    EXPECT_EQ(rows[1].Boxes[0].ColorIndex, 5);
    EXPECT_EQ(index.RowOf(2), index.RowCount()) << "a class in no row is not shown";
}

TEST(AnnotationIndex, FindsExactlyTheOverlappingEntriesAmongLongAndShortOnes)
{
    // Long frames under short items, as a packet row over its bytes; compared with a plain scan.
    std::mt19937 random(7);
    std::vector<Annotation> items;
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t start = random() % 100000;
        const std::uint64_t length = i % 50 == 0 ? random() % 20000 : random() % 30;
        items.push_back(Item(start, start + length, {"x"}));
    }
    const auto result = Result(items);
    const AnnotationIndex index(result);
    for (int probe = 0; probe < 300; ++probe) {
        const std::uint64_t from = random() % 100000;
        const std::uint64_t to = from + 1 + random() % 500;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            const Annotation& a = items[i];
            if (a.Start < to && (a.End > from || (a.End == a.Start && a.Start == from)))
                expected.push_back(i);
        }
        std::vector<std::uint32_t> found;
        std::uint64_t lastStart = 0;
        for (const auto& e : index.Overlapping(0, from, to)) {
            EXPECT_GE(e.Start, lastStart) << "in order of start";
            lastStart = e.Start;
            // The span may hold a few before `from` that end earlier: the layout drops those off view.
            if (e.End > from || (e.End == e.Start && e.Start == from))
                found.push_back(e.Annotation);
        }
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "samples " << from << ".." << to;
    }
}

} // namespace
} // namespace pravex
