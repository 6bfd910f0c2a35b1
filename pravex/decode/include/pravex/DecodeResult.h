#pragma once

#include <pravex/DecoderLibrary.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pravex {

/// One row of annotations as the window shows it. A decoder's rows come in the decoder's own order,
/// the decoders in the stack's order; a class that belongs to no row has a row of its own, named after it.
struct AnnotationRowInfo
{
    std::string Decoder;        ///< the decoder's id
    std::string Row;            ///< as in Annotation::Row
    std::string Label;          ///< the row's caption, e.g. "uart: RX data"
    std::uint32_t Instance = 0; ///< the decoder's place in the stack, as in Annotation::Instance
    bool operator==(const AnnotationRowInfo&) const = default;
};

class AnnotationList;

/// The texts of a kept annotation, longest first, as views into the list's text store.
class AnnotationTexts
{
public:
    AnnotationTexts(const AnnotationList* list, std::uint32_t first, std::uint32_t count)
        : m_list(list), m_first(first), m_count(count)
    {}
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::string_view operator[](std::size_t k) const;
    std::string_view front() const { return (*this)[0]; }

    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        iterator(const AnnotationTexts* texts, std::size_t k) : m_texts(texts), m_k(k) {}
        std::string_view operator*() const { return (*m_texts)[m_k]; }
        iterator& operator++()
        {
            ++m_k;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_k != other.m_k; }
        bool operator==(const iterator& other) const { return m_k == other.m_k; }

    private:
        const AnnotationTexts* m_texts;
        std::size_t m_k;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_count}; }

private:
    const AnnotationList* m_list;
    std::uint32_t m_first;
    std::uint32_t m_count;
};

/// A kept annotation as read back: its fields, the decoder's and row's ids and the texts as views into
/// the list, valid while the list is.
struct AnnotationRef
{
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    std::string_view Decoder;
    int Class = 0;
    std::string_view Row;
    AnnotationTexts Texts;
    std::uint32_t Instance = 0;
    /// Which of the list's kinds (decoder, instance and row) it has.
    std::uint32_t Kind = 0;
};

/// Every annotation of a result, kept compactly for the window: 32 bytes an annotation (start, end,
/// class, its kind and its texts as indices), the decoder and row once for each kind, and each distinct
/// list of texts once in one store (a UART's bytes and bits repeat a few hundred texts a million times).
class AnnotationList
{
public:
    AnnotationList() = default;
    AnnotationList(std::initializer_list<Annotation> annotations);
    AnnotationList(const std::vector<Annotation>& annotations);

    void push_back(const Annotation& annotation);
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    AnnotationRef operator[](std::size_t i) const;
    /// Lets go of what only adding needs (the table that finds a list of texts already kept).
    void Finish();
    /// The bytes the list holds (what it has allocated, the table of Finish excluded).
    std::size_t MemoryBytes() const;

    /// The kinds in the order they first came: decoder, instance and row.
    struct Kind
    {
        std::string Decoder;
        std::uint32_t Instance = 0;
        std::string Row;
    };
    const std::vector<Kind>& Kinds() const { return m_kinds; }

    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = AnnotationRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = AnnotationRef;
        iterator(const AnnotationList* list, std::size_t i) : m_list(list), m_i(i) {}
        AnnotationRef operator*() const { return (*m_list)[m_i]; }
        iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_i != other.m_i; }
        bool operator==(const iterator& other) const { return m_i == other.m_i; }

    private:
        const AnnotationList* m_list;
        std::size_t m_i;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, m_items.size()}; }

private:
    friend class AnnotationTexts;
    struct Item
    {
        std::uint64_t Start;
        std::uint64_t End;
        std::uint32_t Kind;
        std::int32_t Class;
        std::uint32_t Texts; // index into m_lists
    };
    struct TextList
    {
        std::uint32_t First; // index into m_textStart
        std::uint32_t Count;
    };
    std::vector<Item> m_items;
    std::vector<Kind> m_kinds;
    std::vector<TextList> m_lists;
    std::vector<std::uint32_t> m_textStart; // each text's start in m_chars, then the end of the last
    std::string m_chars;
    std::unordered_map<std::string, std::uint32_t> m_listIds; // while adding
    std::string m_key;
};

/// What decoding one capture gave: the rows to show and every annotation of the stack.
struct DecodeResult
{
    /// The stack's rows (StackRows) that hold annotations.
    std::vector<AnnotationRowInfo> Rows;
    AnnotationList Annotations; ///< in the order the decoders gave them
    double SampleRate = 0.0;
    std::uint64_t Samples = 0;
};

/// The rows of a stack's result: each decoder's rows in its own order (decoders in the stack's order),
/// then a row for each of its classes that no row holds. Labels are "uart: RX data", or "uart-2: RX data"
/// for the second of a decoder that the stack holds more than once.
std::vector<AnnotationRowInfo> StackRows(const std::vector<DecoderInfo>& stack);

} // namespace pravex
