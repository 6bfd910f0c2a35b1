/*
 * Turns a DecodeResult into a table of annotations in time order and exports it as CSV. The
 * constructor keeps each annotation whose row index is within Rows and sorts by start sample, then
 * by row. The accessors map a table position back to its annotation and row. ItemTimeText and
 * CsvField format the time and text columns.
 */
#include <pravex/DecodedItems.h>

#include <pravex/AnnotationLayout.h>

#include <platform/AtomicFile.h>
#include <pravex/Measure.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace pravex {

namespace {

constexpr char kSeparator = ';';

} // namespace

DecodedItems::DecodedItems(std::shared_ptr<const DecodeResult> result) : m_result(std::move(result))
{
    if (!m_result)
        return;
    const DecodeResult& r = *m_result;
    const std::vector<std::uint32_t> rowOf = AnnotationRowIndices(r);
    // Entry holds the annotation index as 32 bits, so at most that many are taken.
    const std::size_t count = std::min<std::size_t>(r.Annotations.size(), std::numeric_limits<std::uint32_t>::max());
    m_items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (rowOf[i] < r.Rows.size())
            m_items.push_back({r.Annotations[i].Start, static_cast<std::uint32_t>(i), rowOf[i]});
    // A stable sort keeps decode order among items with the same start and row.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Entry& a, const Entry& b) {
        return a.Start != b.Start ? a.Start < b.Start : a.Row < b.Row;
    });
}

AnnotationRef DecodedItems::Item(std::size_t i) const
{
    return m_result->Annotations[m_items[i].Annotation];
}

std::string DecodedItems::TimeText(std::size_t i) const
{
    const double rate = m_result->SampleRate;
    // Also catches a NaN rate.
    if (!(rate > 0.0))
        return "?";
    return ItemTimeText(static_cast<double>(Item(i).Start) / rate, rate);
}

const std::string& DecodedItems::RowText(std::size_t i) const
{
    return m_result->Rows[m_items[i].Row].Label;
}

std::string DecodedItems::Text(std::size_t i) const
{
    const AnnotationRef a = Item(i);
    return a.Texts.empty() ? std::string() : std::string(a.Texts.front());
}

std::string DecodedItems::Csv() const
{
    // The UTF-8 byte order mark comes before the header.
    std::string out = "\xEF\xBB\xBF"
                      "čas [s];vzorek;řádek;text\r\n";
    const double rate = m_result ? m_result->SampleRate : 0.0;
    // Enough decimals to tell one sample from the next.
    const int decimals = rate > 0.0 ? std::clamp(static_cast<int>(std::ceil(std::log10(rate))), 0, 12) : 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const AnnotationRef a = Item(i);
        std::string time = rate > 0.0 ? FormatReal(static_cast<double>(a.Start) / rate, decimals) : std::string();
        // A decimal comma, since fields are separated by ';'.
        std::replace(time.begin(), time.end(), '.', ',');
        out += time;
        out += kSeparator;
        out += std::to_string(a.Start);
        out += kSeparator;
        out += CsvField(RowText(i), kSeparator);
        out += kSeparator;
        out += CsvField(Text(i), kSeparator);
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> DecodedItems::SaveCsv(const std::filesystem::path& path) const
{
    const int error = platform::WriteFileAtomically(path, Csv());
    // WriteFileAtomically returns 0 on success, else an error number for strerror.
    if (error == 0)
        return std::nullopt;
    return "Soubor \"" + path.string() + "\" se nepodařilo uložit: " + std::strerror(error) +
           ". Dřívější obsah souboru zůstal beze změny.";
}

std::string ItemTimeText(double seconds, double sampleRate)
{
    const double d = std::fabs(seconds);
    double scale = 1.0;
    const char* unit = " s";
    // The unit is chosen by magnitude, so negative times get the same unit as positive ones.
    if (d < 0.001) {
        scale = 1e6;
        unit = " us";
    } else if (d < 1.0) {
        scale = 1e3;
        unit = " ms";
    }
    int decimals = 3;
    if (sampleRate > 0.0 && std::isfinite(sampleRate))
        decimals = std::clamp(static_cast<int>(std::ceil(std::log10(sampleRate / scale))), 3, 12);
    // Every time in the column with the same decimals, so that they line up ("3.040" under "2.102").
    std::array<char, 400> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), seconds * scale, std::chars_format::fixed, decimals);
    if (written.ec != std::errc{})
        return FormatReal(seconds * scale, decimals) + unit;
    return std::string(text.data(), written.ptr) + unit;
}

std::string CsvField(std::string_view text, char separator)
{
    // Quoted when the text holds the separator, a quote, CR or LF, or begins or ends with a space;
    // quotes are doubled inside, so a"b becomes "a""b".
    const bool quote = text.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace pravex
