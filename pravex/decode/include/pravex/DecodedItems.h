#pragma once

#include <pravex/DecodeResult.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pravex {

/// The items of a decoding result as the table "Dekódované položky" lists them: every annotation that
/// belongs to a shown row, in order of start (then of row), with its time, row and text.
class DecodedItems
{
public:
    DecodedItems() = default;
    explicit DecodedItems(std::shared_ptr<const DecodeResult> result);

    const std::shared_ptr<const DecodeResult>& Result() const { return m_result; }
    std::size_t Count() const { return m_items.size(); }

    AnnotationRef Item(std::size_t i) const;
    /// The 0-based sample the item starts at.
    std::uint64_t Start(std::size_t i) const { return Item(i).Start; }
    /// Its start in the read-outs' units ("104 us", "1.000104 s").
    std::string TimeText(std::size_t i) const;
    const std::string& RowText(std::size_t i) const;
    /// The longest of its texts.
    std::string Text(std::size_t i) const;

    /// The table as CSV for a Czech spreadsheet: a UTF-8 byte order mark, fields separated by ";", the
    /// time in seconds with a decimal comma, CRLF line ends, a header line.
    std::string Csv() const;
    /// Writes Csv() into `path` so that a failure leaves the earlier file as it was; nullopt when written,
    /// else the message to show.
    std::optional<std::string> SaveCsv(const std::filesystem::path& path) const;

private:
    struct Entry
    {
        std::uint64_t Start = 0; ///< kept here so that sorting reads no annotation
        std::uint32_t Annotation = 0;
        std::uint32_t Row = 0;
    };
    std::shared_ptr<const DecodeResult> m_result;
    std::vector<Entry> m_items;
};

/// A time in the read-outs' units ("us", "ms", "s") with as many decimals as tell one sample at
/// `sampleRate` from the next (at least three).
std::string ItemTimeText(double seconds, double sampleRate);

/// A CSV field: quoted (with quotes doubled) when it holds the separator, a quote, a line end or
/// leading/trailing blanks.
std::string CsvField(std::string_view text, char separator);

} // namespace pravex
