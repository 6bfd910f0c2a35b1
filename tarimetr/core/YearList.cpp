#include <tarimetr/YearList.h>

namespace tarimetr {

void YearList::ExtendYearList(int year)
{
    // The 9999 cap only keeps a damaged year field from asking for a huge list;
    // the record format holds four digits anyway.
    if (year < kFirstYear || year > 9999) {
        return;
    }
    const int count = year - (kFirstYear - 1);
    if (count > m_yearCount) {
        m_yearCount = count;
    }
}

std::vector<std::string> YearList::Entries() const
{
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(m_yearCount) + 1);
    entries.emplace_back("Všechny");
    for (int k = 1; k <= m_yearCount; ++k) {
        entries.push_back(std::to_string(kFirstYear - 1 + k));
    }
    return entries;
}

} // namespace tarimetr
