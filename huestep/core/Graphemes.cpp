/*
 * Cuts UTF-32 text into user-perceived characters with ICU's character break iterator. The text is
 * converted to UTF-16 together with a table from UTF-16 offsets back to UTF-32 positions, each
 * boundary ICU reports is translated through it, and each piece goes to a callback that may stop
 * the walk. Splitting, taking a prefix and counting share this one walk, so they agree on where
 * characters end.
 */
#include <huestep/Graphemes.h>

#include <text/Utf8.h>

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace huestep {

namespace {

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// The text in UTF-16 for the break iterator, and for every UTF-16 offset that starts a
// character the offset of that character in `text`.
struct Utf16Text
{
    std::u16string units;
    std::vector<std::size_t> toText;
};

Utf16Text ToUtf16(std::u32string_view text)
{
    Utf16Text out;
    out.units.reserve(text.size());
    out.toText.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = IsScalarValue(text[i]) ? text[i] : text::kReplacementCharacter;
        out.toText.push_back(i);
        if (c < 0x10000) {
            out.units.push_back(static_cast<char16_t>(c));
        } else {
            // E.g. U+1D11E minus 0x10000 is 0xD11E; its top ten bits 0x34 give 0xD834 and its low
            // ten bits 0x11E give 0xDD1E.
            out.units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            out.toText.push_back(i); // the low surrogate; never a boundary
        }
    }
    // A last entry maps the end offset, units.size(), to text.size(), so the final boundary ICU
    // reports lands on the end of the text.
    out.toText.push_back(text.size());
    return out;
}

struct BreakIteratorClose
{
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Calls `piece` for each cluster, in order, until it returns false.
template <typename Piece>
void ForEachGrapheme(std::u32string_view text, Piece piece)
{
    if (text.empty())
        return;
    const Utf16Text utf16 = ToUtf16(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator;
    // ICU takes the length as int32_t; a longer text skips the iterator and falls back to one code
    // point per piece.
    if (utf16.units.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        iterator.reset(ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(utf16.units.data()),
                                 static_cast<std::int32_t>(utf16.units.size()), &status));
    }
    if (!iterator || U_FAILURE(status)) {
        // Without the break rules every character stands alone, as a plain text would.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!piece(text.substr(i, 1)))
                return;
        }
        return;
    }
    std::size_t start = 0;
    // Boundaries come in order starting after offset 0; each piece runs from the previous boundary
    // to this one.
    for (std::int32_t end = ubrk_following(iterator.get(), 0); end != UBRK_DONE; end = ubrk_next(iterator.get())) {
        const std::size_t stop = utf16.toText[static_cast<std::size_t>(end)];
        if (!piece(text.substr(start, stop - start)))
            return;
        start = stop;
    }
}

} // namespace

std::vector<std::u32string_view> SplitGraphemes(std::u32string_view text)
{
    std::vector<std::u32string_view> pieces;
    ForEachGrapheme(text, [&](std::u32string_view piece) {
        pieces.push_back(piece);
        return true;
    });
    return pieces;
}

std::u32string_view FirstGraphemes(std::u32string_view text, std::size_t count)
{
    std::size_t length = 0;
    std::size_t taken = 0;
    ForEachGrapheme(text, [&](std::u32string_view piece) {
        // Stops the walk as soon as `count` pieces are taken, so the rest of the text is never
        // split; a count of 0 gives an empty view.
        if (taken == count)
            return false;
        ++taken;
        length += piece.size();
        return true;
    });
    return text.substr(0, length);
}

std::size_t CountGraphemes(std::u32string_view text)
{
    std::size_t count = 0;
    ForEachGrapheme(text, [&](std::u32string_view) {
        ++count;
        return true;
    });
    return count;
}

} // namespace huestep
