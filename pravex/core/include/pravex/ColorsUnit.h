#pragma once

#include <pravex/unit4all.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pravex {

/// Most characters a channel name may have.
inline constexpr int kMaxNameLength = 9;

/// The colours dialog's own copies of the values it edits; row i is line 7 − i (d7 first).
struct ColorsFormValues
{
    std::array<TColor, 8> LineColors{};
    std::array<std::string, 8> Names;
    TColor Background = 0xFFFFFF;
    TColor Cursor = 0x0000FF;
    bool operator==(const ColorsFormValues&) const = default;
};

/// The line of row i (d7 is row 0).
inline int LineOfRow(int row)
{
    return 7 - row;
}

/// The dialog's copies of the shared values. Names longer than the name boxes take are cut.
ColorsFormValues LoadColorsForm(const Analyzer& analyzer);
/// The dialog's values become the shared ones (O.K. and "Uložit nastavení").
void ApplyColorsForm(Analyzer& analyzer, const ColorsFormValues& values);

/// The first kMaxNameLength characters (not bytes) of a UTF-8 name.
std::string LimitName(std::string_view name);

/// A control's place and size in pixels.
struct Place
{
    int Left;
    int Top;
    int Width;
    int Height;
    bool operator==(const Place&) const = default;
};

/// Where the colours dialog puts its controls for an input mode. With the status lines only the
/// rows d7..d3 show, labelled with the status line names, and everything below moves up three rows.
struct ColorsLayout
{
    int VisibleRows;
    std::array<std::string, 8> RowLabels;
    /// Top of the last visible name box; everything below is placed from it.
    int T;
    Place Bevel1, Label2, Background, Bevel4, Label3, cursCol, BitBtn1, BitBtn3, BitBtn2, OK;
    /// The dialog's outer height, frame and caption included.
    int OuterHeight;
};

inline constexpr int kColorsRowPitch = 32;
Place RowLabelPlace(int row);
Place NameBoxPlace(int row);
Place SwatchPlace(int row);
ColorsLayout LayoutColorsForm(InputMode input);

} // namespace pravex
