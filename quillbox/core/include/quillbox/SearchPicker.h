#pragma once

#include <quillbox/ClipSearch.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

class SlotStore;

/// One clip in the search picker.
struct PickerRow
{
    int slot = 0;
    int k = 0;         ///< the clip's number in its slot (1 to 12) when the picker opened
    std::string label; ///< "Slot 3  F5  " and the clip's first line, as a menu shows it
    std::size_t size = 0;
    std::size_t hash = 0; ///< of the clip's bytes: the clip is found by them after a capture moved it
    bool pinned = false;

    bool Shows(std::string_view clip) const;
};

/// The search picker's state: every clip of the ten slots (the pinned clips first, then the
/// others; the current slot first, the newest clip of each slot first), the typed filter and the
/// chosen row. The window shows Rows() and Selected() and hands keys in.
class SearchPicker
{
public:
    /// Takes the clips of every slot as they stand now; the query is empty and row 0 (the newest
    /// clip of the current slot) chosen.
    void Open(SlotStore& store);
    /// Takes the clips again after one was removed, pinned or edited, keeping the query; the row
    /// showing the clip of `slot` with `hash` is chosen when there still is one, else the row at
    /// the place chosen before.
    void Refresh(SlotStore& store, int slot, std::size_t hash);
    /// Lets go of the rows and the folded texts, which may be as large as all the clips together.
    void Close();

    /// Filters by the typed text; the first row that remains is chosen.
    void SetQuery(std::string_view utf8);
    const std::string& Query() const { return m_query; }
    void Up();
    void Down();
    /// Chooses the row at `place` in Rows(), when there is one.
    void Select(int place);

    /// The rows that match the query, in order.
    std::vector<const PickerRow*> Rows() const;
    /// The chosen row's place in Rows(), or -1 when none is left.
    int Selected() const { return m_matches.empty() ? -1 : m_selected; }
    /// The chosen clip, nothing when no row is left.
    std::optional<PickerRow> Chosen() const;

private:
    std::vector<PickerRow> m_rows;
    ClipSearch m_search;
    std::vector<std::size_t> m_matches;
    std::string m_query;
    int m_selected = 0;
};

} // namespace quillbox
