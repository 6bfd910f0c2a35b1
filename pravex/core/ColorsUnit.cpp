/*
 * Moves the eight color rows, the background and the cursor color between the analyzer state and a
 * form's values, and computes that form's layout. Each form row maps to a graph line through
 * LineOfRow. Names are cut to kMaxNameLength characters both when loaded and when applied back.
 */
#include <pravex/ColorsUnit.h>

#include <text/Utf8.h>

namespace pravex {

ColorsFormValues LoadColorsForm(const Analyzer& analyzer)
{
    ColorsFormValues values;
    const TGraph& graph = analyzer.State.Graph;
    for (int row = 0; row < 8; ++row) {
        const auto& line = graph.Lines[static_cast<std::size_t>(LineOfRow(row))];
        values.LineColors[static_cast<std::size_t>(row)] = line.Color;
        values.Names[static_cast<std::size_t>(row)] = LimitName(line.Name);
    }
    values.Background = graph.Background;
    values.Cursor = analyzer.State.CursorColor;
    return values;
}

void ApplyColorsForm(Analyzer& analyzer, const ColorsFormValues& values)
{
    TGraph& graph = analyzer.State.Graph;
    for (int row = 0; row < 8; ++row) {
        auto& line = graph.Lines[static_cast<std::size_t>(LineOfRow(row))];
        line.Color = values.LineColors[static_cast<std::size_t>(row)];
        line.Name = LimitName(values.Names[static_cast<std::size_t>(row)]);
    }
    graph.Background = values.Background;
    analyzer.State.CursorColor = values.Cursor;
}

std::string LimitName(std::string_view name)
{
    // Counted in characters, so a cut never splits a letter such as "č".
    std::u32string characters = text::DecodeUtf8(name);
    if (characters.size() > static_cast<std::size_t>(kMaxNameLength))
        characters.resize(static_cast<std::size_t>(kMaxNameLength));
    return text::EncodeUtf8(characters);
}

Place RowLabelPlace(int row)
{
    return {22, 40 + kColorsRowPitch * row, 0, 0};
}

Place NameBoxPlace(int row)
{
    return {60, 32 + kColorsRowPitch * row, 80, 21};
}

Place SwatchPlace(int row)
{
    return {152, 32 + kColorsRowPitch * row, 22, 22};
}

ColorsLayout LayoutColorsForm(InputMode input)
{
    ColorsLayout layout{};
    const bool data = input == InputMode::DataLines;
    // Only data-line input shows all eight rows; the other modes show five.
    layout.VisibleRows = data ? 8 : 5;
    for (int row = 0; row < 8; ++row) {
        const int line = LineOfRow(row);
        // All eight rows get a label, hidden ones included, and rows whose line is below 3 keep
        // the data-line name in every mode.
        layout.RowLabels[static_cast<std::size_t>(row)] =
            data || line < 3 ? DataLineName(line) : std::string(StatusLineName(line));
    }
    // The lower controls and buttons hang off the top of the last visible name box, so they move
    // up together when fewer rows show; with eight rows t is 32 + 7 × kColorsRowPitch.
    const int t = NameBoxPlace(layout.VisibleRows - 1).Top;
    layout.T = t;
    layout.Bevel1 = {8, t + 32, 177, 1};
    layout.Label2 = {24, t + 48, 0, 0};
    layout.Background = {152, t + 40, 22, 22};
    layout.Bevel4 = {8, t + 72, 177, 1};
    layout.Label3 = {24, t + 88, 0, 0};
    layout.cursCol = {152, t + 80, 22, 22};
    layout.BitBtn1 = {200, t - 32, 89, 17};
    layout.BitBtn3 = {200, t - 8, 89, 17};
    layout.BitBtn2 = {200, t + 24, 89, 33};
    layout.OK = {200, t + 64, 89, 33};
    layout.OuterHeight = t + 142;
    return layout;
}

} // namespace pravex
