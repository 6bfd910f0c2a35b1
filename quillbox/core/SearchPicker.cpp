/*
 * Builds the rows of a picker that lists the clips of every slot and narrows them with a typed
 * query. Open reads each slot's clips from the SlotStore and makes one PickerRow per clip. It adds
 * the clip's UTF-8 text to a ClipSearch in the same order, so a search entry number is also an
 * index into m_rows. m_matches holds those indices for the current query, and m_selected is a
 * place in m_matches. Open, SetQuery and Refresh set or clamp m_selected after changing m_matches,
 * and Close frees everything.
 */
#include <quillbox/SearchPicker.h>

#include <quillbox/Menus.h>
#include <quillbox/SlotStore.h>

#include <text/Cp1250.h>
#include <text/Utf8.h>

#include <algorithm>
#include <functional>

namespace quillbox {

namespace {

constexpr std::size_t kLabelChars = 60;

std::size_t HashOf(std::string_view clip)
{
    return std::hash<std::string_view>()(clip);
}

} // namespace

bool PickerRow::Shows(std::string_view clip) const
{
    // A row stands for a clip when both the byte length and the hash of its raw, unconverted bytes
    // agree with what Open stored.
    return clip.size() == size && HashOf(clip) == hash;
}

void SearchPicker::Open(SlotStore& store)
{
    m_rows.clear();
    m_search = ClipSearch();
    // The current slot comes first, then the others in number order: with current slot 2 the order
    // is 2, 0, 1, 3 and so on.
    std::vector<int> order{store.currentSlot};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot != store.currentSlot)
            order.push_back(slot);
    }
    // All slots are read before the two passes, so each slot's files are read once rather than
    // once per pass.
    std::vector<std::vector<std::string>> clipsOf(kSlotCount);
    for (const int slot : order)
        clipsOf[static_cast<std::size_t>(slot)] = store.SlotClips(slot);
    // The pinned clips first, then the others, each in the same order.
    for (const bool pinnedPass : {true, false}) {
        for (const int slot : order) {
            const std::vector<std::string>& clips = clipsOf[static_cast<std::size_t>(slot)];
            // The newest first: a slot's last clip is the one copied most recently.
            for (std::size_t i = clips.size(); i-- > 0;) {
                // k is the clip's 1-based place in its slot, the same number its file name and its
                // pin bit (k-1) use.
                const int k = static_cast<int>(i) + 1;
                if (store.IsPinned(slot, k) != pinnedPass)
                    continue;
                // CP1250 clips are converted; the others are searched as they are, without a copy.
                const bool utf8 = text::IsValidUtf8(clips[i]);
                const std::string converted = utf8 ? std::string() : text::Cp1250ToUtf8(clips[i]);
                const std::string_view shown = utf8 ? std::string_view(clips[i]) : std::string_view(converted);
                // Gives labels such as "Slot 0  F3  ★ " followed by MenuText of the UTF-8 text.
                // Size and hash are taken from the raw bytes, which are what Shows and Refresh
                // compare.
                PickerRow row{slot,
                              k,
                              "Slot " + std::to_string(slot) + "  F" + std::to_string(k) + "  " +
                                  (pinnedPass ? "\u2605 " : "") + MenuText(shown, kLabelChars),
                              clips[i].size(),
                              HashOf(clips[i]),
                              pinnedPass};
                m_rows.push_back(std::move(row));
                // Entry i of m_search is row i of m_rows; m_matches relies on that.
                m_search.Add(shown);
            }
        }
    }
    m_query.clear();
    // An empty query matches every entry, so all rows show with the first one selected.
    m_matches = m_search.SetQuery("");
    m_selected = 0;
}

// Rebuilds after the store changed and keeps the query. It then selects the row of `slot` whose
// clip hash is `hash`. If no such row is left, it keeps the old place, clamped to the new list:
// with 4 matches and place 6 the selection goes to 3; with none it goes to 0.
void SearchPicker::Refresh(SlotStore& store, int slot, std::size_t hash)
{
    const std::string query = m_query;
    const int place = m_selected;
    Open(store);
    SetQuery(query);
    const std::vector<const PickerRow*> rows = Rows();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at]->slot == slot && rows[at]->hash == hash) {
            m_selected = static_cast<int>(at);
            return;
        }
    }
    m_selected = std::clamp(place, 0, std::max(0, static_cast<int>(rows.size()) - 1));
}

void SearchPicker::Close()
{
    // Swapping with empty containers releases their memory, which clear alone would keep.
    std::vector<PickerRow>().swap(m_rows);
    m_search = ClipSearch();
    std::vector<std::size_t>().swap(m_matches);
    m_query.clear();
    m_query.shrink_to_fit();
    m_selected = 0;
}

void SearchPicker::SetQuery(std::string_view utf8)
{
    m_query = std::string(utf8);
    m_matches = m_search.SetQuery(utf8);
    m_selected = 0;
}

void SearchPicker::Up()
{
    if (m_selected > 0)
        --m_selected;
}

void SearchPicker::Down()
{
    // Stops at the last match; with no matches m_selected stays 0.
    if (m_selected + 1 < static_cast<int>(m_matches.size()))
        ++m_selected;
}

void SearchPicker::Select(int place)
{
    if (place >= 0 && place < static_cast<int>(m_matches.size()))
        m_selected = place;
}

std::vector<const PickerRow*> SearchPicker::Rows() const
{
    std::vector<const PickerRow*> rows;
    for (const std::size_t entry : m_matches)
        rows.push_back(&m_rows[entry]);
    return rows;
}

std::optional<PickerRow> SearchPicker::Chosen() const
{
    if (m_matches.empty())
        return std::nullopt;
    // Returns a copy, so the row outlives a later Open or Close.
    return m_rows[m_matches[static_cast<std::size_t>(m_selected)]];
}

} // namespace quillbox
