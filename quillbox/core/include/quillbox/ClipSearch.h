#pragma once

#include <bitset>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

/// The text in lower case without diacritics, for searching: "Žluťoučký KŮŇ" gives "zlutoucky kun".
/// Latin, Greek and Cyrillic letters are folded; other characters stay as they are.
std::string FoldForSearch(std::string_view utf8);

/// Substring search over many clips, case- and diacritics-insensitive. The clips are folded once,
/// with a note of which byte pairs and (hashed) byte triples each holds, so that a clip lacking one
/// of the query's is passed over without a scan. A query that extends the previous one looks only
/// at the clips that matched it, from where the shorter query was found, and taking a character
/// back returns to the answer already found.
class ClipSearch
{
public:
    /// Adds a clip (UTF-8 text); entries are numbered from 0 in the order added.
    void Add(std::string_view utf8);
    std::size_t size() const { return m_entries.size(); }

    /// The entries whose text holds the query, in the order added (all for an empty query).
    const std::vector<std::size_t>& SetQuery(std::string_view utf8);
    const std::vector<std::size_t>& Matches() const { return m_matches; }

private:
    struct Step
    {
        std::string query;                                      ///< folded
        std::vector<std::pair<std::size_t, std::size_t>> found; ///< entry, first position
    };

    struct Entry
    {
        std::string folded;
        std::bitset<1 << 16> pairs;
        std::bitset<1 << 16> triples;
    };

    /// Where the query first occurs in the entry at or after `from`, or npos.
    static std::size_t Find(const Entry& entry, std::string_view query, std::size_t from);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<Step> m_steps;
    std::vector<std::size_t> m_matches;
};

} // namespace quillbox
