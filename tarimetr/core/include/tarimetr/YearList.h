#pragma once

#include <string>
#include <vector>

namespace tarimetr {

/// Entries of the "Roky" list: position 0 "Všechny", position k the year 2001 + k.
/// It only grows. Years after 2100 simply add more entries.
class YearList
{
public:
    static constexpr int kFirstYear = 2002;

    /// Makes sure the list names every year up to `year`; years before 2002 are ignored.
    void ExtendYearList(int year);

    /// Number of year entries in use (entry 0 not counted); 1 at start ("2002").
    int yearCount() const { return m_yearCount; }

    /// Entries 0 .. yearCount(), ready for the drop-down list.
    std::vector<std::string> Entries() const;

private:
    int m_yearCount = 1;
};

} // namespace tarimetr
