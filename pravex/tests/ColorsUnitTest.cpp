#include <pravex/ColorsUnit.h>

#include <gtest/gtest.h>

namespace pravex {
namespace {

TEST(ColorsUnit, DataLinesKeepTheDesignPositions)
{
    // The expected numbers are exact pixel positions, so any change to the layout arithmetic shows
    // up here.
    const ColorsLayout l = LayoutColorsForm(InputMode::DataLines);
    EXPECT_EQ(l.VisibleRows, 8);
    EXPECT_EQ(l.T, 256);
    EXPECT_EQ(l.RowLabels, (std::array<std::string, 8>{"d7", "d6", "d5", "d4", "d3", "d2", "d1", "d0"}));
    EXPECT_EQ(l.Bevel1, (Place{8, 288, 177, 1}));
    EXPECT_EQ(l.Label2.Top, 304);
    EXPECT_EQ(l.Background, (Place{152, 296, 22, 22}));
    EXPECT_EQ(l.Bevel4, (Place{8, 328, 177, 1}));
    EXPECT_EQ(l.Label3.Top, 344);
    EXPECT_EQ(l.cursCol, (Place{152, 336, 22, 22}));
    EXPECT_EQ(l.BitBtn1, (Place{200, 224, 89, 17}));
    EXPECT_EQ(l.BitBtn3, (Place{200, 248, 89, 17}));
    EXPECT_EQ(l.BitBtn2, (Place{200, 280, 89, 33}));
    EXPECT_EQ(l.OK, (Place{200, 320, 89, 33}));
    EXPECT_EQ(l.OuterHeight, 398);
    // Swatch row 0 at top 32 and name box row 7 at top 256 lie seven rows apart, 32 pixels a row,
    // and the last row's top equals T.
    EXPECT_EQ(NameBoxPlace(7), (Place{60, 256, 80, 21}));
    EXPECT_EQ(SwatchPlace(0), (Place{152, 32, 22, 22}));
    EXPECT_EQ(RowLabelPlace(7), (Place{22, 264, 0, 0}));
}

TEST(ColorsUnit, StatusLinesAreThreeRowsShorter)
{
    const ColorsLayout data = LayoutColorsForm(InputMode::DataLines);
    const ColorsLayout status = LayoutColorsForm(InputMode::StatusLines);
    EXPECT_EQ(status.VisibleRows, 5);
    EXPECT_EQ(status.T, 160);
    EXPECT_EQ(std::vector<std::string>(status.RowLabels.begin(), status.RowLabels.begin() + 5),
              (std::vector<std::string>{"Busy", "ACK", "PE", "Sel", "Err"}));
    // Status mode shows 5 rows instead of 8, so everything below the rows moves up by three
    // pitches.
    const int shorter = 3 * kColorsRowPitch;
    EXPECT_EQ(status.OuterHeight, data.OuterHeight - shorter);
    // Pointers to members walk each control placed under the rows and compare it between the two
    // layouts.
    for (auto member : {&ColorsLayout::Bevel1, &ColorsLayout::Label2, &ColorsLayout::Background, &ColorsLayout::Bevel4,
                        &ColorsLayout::Label3, &ColorsLayout::cursCol, &ColorsLayout::BitBtn1, &ColorsLayout::BitBtn3,
                        &ColorsLayout::BitBtn2, &ColorsLayout::OK}) {
        EXPECT_EQ((status.*member).Top, (data.*member).Top - shorter);
        EXPECT_EQ((status.*member).Left, (data.*member).Left);
    }
}

TEST(ColorsUnit, RowsRunFromD7DownAndSurviveARoundTrip)
{
    Analyzer analyzer;
    for (int line = 0; line < 8; ++line) {
        analyzer.State.Graph.Lines[static_cast<std::size_t>(line)].Name = "n" + std::to_string(line);
        // The colours with the high bit set are kept as they are, so the round trip can show that
        // such values survive.
        analyzer.State.Graph.Lines[static_cast<std::size_t>(line)].Color = 0x80000000u + static_cast<TColor>(line);
    }
    analyzer.State.Graph.Background = 0x123456;
    analyzer.State.CursorColor = 0x8000000F;
    const ColorsFormValues v = LoadColorsForm(analyzer);
    EXPECT_EQ(v.Names[0], "n7");
    EXPECT_EQ(v.Names[7], "n0");
    EXPECT_EQ(v.LineColors[0], 0x80000007u);
    EXPECT_EQ(v.Background, 0x123456u);
    EXPECT_EQ(v.Cursor, 0x8000000Fu);

    Analyzer other;
    // Applying to a fresh Analyzer and loading again must give the same values, so the form writes
    // back everything it reads.
    ApplyColorsForm(other, v);
    // System colours come back as they were, not as the RGB they are shown in.
    EXPECT_EQ(LoadColorsForm(other), v);
    EXPECT_EQ(other.State.Graph.Lines[0].Name, "n0");
}

TEST(ColorsUnit, NamesAreCutToNineCharacters)
{
    // Longer names are cut, and shorter or empty ones pass unchanged.
    EXPECT_EQ(LimitName("abcdefghijkl"), "abcdefghi");
    EXPECT_EQ(LimitName("ab"), "ab");
    EXPECT_EQ(LimitName(""), "");
    // Characters, not bytes: nine Czech letters of two bytes each stay whole.
    EXPECT_EQ(LimitName("žžžžžžžžžžž"), "žžžžžžžžž");
    EXPECT_EQ(LimitName("Příliš žluťoučký"), "Příliš žl");
}

} // namespace
} // namespace pravex
