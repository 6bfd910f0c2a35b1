/*
 * Builds the rows a decoder stack's annotations are shown on, and stores decoded annotations
 * compactly. StackRows gives each decoder instance a name and emits its declared rows, plus one
 * row for each class that no row lists. AnnotationList stores each (decoder, instance, row) triple
 * once as a kind. It stores each distinct list of texts once as a span of one shared character
 * buffer, so an item keeps only its samples, class and two indices. operator[] rebuilds an
 * AnnotationRef from these pieces. Finish frees the lookup map and key buffer and trims spare
 * capacity once pushing is done.
 */
#include <pravex/DecodeResult.h>

#include <algorithm>

namespace pravex {

std::vector<AnnotationRowInfo> StackRows(const std::vector<DecoderInfo>& stack)
{
    std::vector<AnnotationRowInfo> rows;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const DecoderInfo& info = stack[i];
        const auto same = [&info](const DecoderInfo& other) { return other.Id == info.Id; };
        // Counts same-id decoders up to and including this one: for the stack uart, spi, uart the
        // second uart gets ordinal 2 and is named "uart-2", while spi, being alone, keeps its
        // plain id.
        const auto ordinal = std::count_if(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(i) + 1, same);
        const std::string name =
            std::count_if(stack.begin(), stack.end(), same) > 1 ? info.Id + "-" + std::to_string(ordinal) : info.Id;
        // The position in the stack, which together with the row id matches a row to annotations
        // by their Instance.
        const auto instance = static_cast<std::uint32_t>(i);
        for (const DecoderAnnotationRow& row : info.AnnotationRows)
            rows.push_back({info.Id, row.Id, name + ": " + row.Description, instance});
        // Such classes are shown on a row named after the class, as the annotations say (Annotation::Row).
        for (std::size_t c = 0; c < info.AnnotationClasses.size(); ++c) {
            // True when the row lists class index c among its classes.
            const auto holds = [c](const DecoderAnnotationRow& row) {
                return std::find(row.Classes.begin(), row.Classes.end(), static_cast<int>(c)) != row.Classes.end();
            };
            if (std::none_of(info.AnnotationRows.begin(), info.AnnotationRows.end(), holds)) {
                const DecoderAnnotationClass& cls = info.AnnotationClasses[c];
                rows.push_back({info.Id, cls.Id, name + ": " + cls.Description, instance});
            }
        }
    }
    return rows;
}

} // namespace pravex

namespace pravex {

std::string_view AnnotationTexts::operator[](std::size_t k) const
{
    // m_textStart holds one end offset per stored text after a leading 0, so text t spans
    // starts[t] to starts[t+1]: for texts "ab", "c" the buffer is "abc" with starts {0,2,3}, and
    // text 1 is substr(2,1), "c". k must be below the list's Count.
    const std::uint32_t t = m_first + static_cast<std::uint32_t>(k);
    const auto& starts = m_list->m_textStart;
    return std::string_view(m_list->m_chars).substr(starts[t], starts[t + 1] - starts[t]);
}

AnnotationList::AnnotationList(std::initializer_list<Annotation> annotations)
{
    for (const Annotation& a : annotations)
        push_back(a);
}

AnnotationList::AnnotationList(const std::vector<Annotation>& annotations)
{
    m_items.reserve(annotations.size());
    for (const Annotation& a : annotations)
        push_back(a);
}

void AnnotationList::push_back(const Annotation& a)
{
    // A decoder gives runs of one kind: the last one is tried first.
    auto kind = static_cast<std::uint32_t>(m_kinds.size());
    if (!m_items.empty()) {
        const Kind& last = m_kinds[m_items.back().Kind];
        if (last.Instance == a.Instance && last.Row == a.Row && last.Decoder == a.Decoder)
            kind = m_items.back().Kind;
    }
    // A new kind is appended only when no stored kind matches, so each triple is stored once and
    // the scan finds at most one match.
    if (kind == m_kinds.size()) {
        for (std::uint32_t k = 0; k < m_kinds.size(); ++k)
            if (m_kinds[k].Instance == a.Instance && m_kinds[k].Row == a.Row && m_kinds[k].Decoder == a.Decoder)
                kind = k;
        if (kind == m_kinds.size())
            m_kinds.push_back({a.Decoder, a.Instance, a.Row});
    }
    // The texts' key: each text with its length before it, so that no two lists share one. Built in a
    // buffer kept from call to call: most lists are there already, and looking them up allocates nothing.
    m_key.clear();
    // Without the lengths, {"ab","c"} and {"a","bc"} would both give the key "abc".
    for (const std::string& text : a.Texts) {
        const auto size = static_cast<std::uint32_t>(text.size());
        m_key.append(reinterpret_cast<const char*>(&size), sizeof size);
        m_key += text;
    }
    auto it = m_listIds.find(m_key);
    if (it == m_listIds.end()) {
        it = m_listIds.emplace(m_key, static_cast<std::uint32_t>(m_lists.size())).first;
        // Seeded once, so that the first list starts at offset index 0.
        if (m_textStart.empty())
            m_textStart.push_back(0);
        // First is the index of the list's first start offset, the last entry before its texts are
        // appended.
        m_lists.push_back(
            {static_cast<std::uint32_t>(m_textStart.size() - 1), static_cast<std::uint32_t>(a.Texts.size())});
        for (const std::string& text : a.Texts) {
            m_chars += text;
            m_textStart.push_back(static_cast<std::uint32_t>(m_chars.size()));
        }
    }
    // it->second is the list id, whether the list was found or just added.
    m_items.push_back({a.Start, a.End, kind, a.Class, it->second});
}

AnnotationRef AnnotationList::operator[](std::size_t i) const
{
    const Item& item = m_items[i];
    const Kind& kind = m_kinds[item.Kind];
    const TextList& texts = m_lists[item.Texts];
    return AnnotationRef{item.Start,    item.End, kind.Decoder,
                         item.Class,    kind.Row, AnnotationTexts(this, texts.First, texts.Count),
                         kind.Instance, item.Kind};
}

// Counts reserved capacity rather than size, plus the heap room of each kind's two strings.
std::size_t AnnotationList::MemoryBytes() const
{
    std::size_t bytes = m_items.capacity() * sizeof(Item) + m_lists.capacity() * sizeof(TextList) +
                        m_textStart.capacity() * sizeof(std::uint32_t) + m_chars.capacity() +
                        m_kinds.capacity() * sizeof(Kind);
    for (const Kind& kind : m_kinds)
        bytes += kind.Decoder.capacity() + kind.Row.capacity();
    return bytes;
}

void AnnotationList::Finish()
{
    // Swapping with empty objects releases their memory, which clear would keep.
    std::unordered_map<std::string, std::uint32_t>().swap(m_listIds);
    std::string().swap(m_key);
    m_items.shrink_to_fit();
    m_chars.shrink_to_fit();
    m_textStart.shrink_to_fit();
    m_lists.shrink_to_fit();
}

} // namespace pravex
