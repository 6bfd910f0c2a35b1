/*
 * Writes connection history as CSV through an ExportFile, either from rows already built
 * (WriteHistoryCsv) or connection by connection as a LogBook parse hands each one to a CsvExport.
 * Both paths gather text in a buffer that starts with the header, write it out once it reaches
 * kBufferSize, and write the rest at the end. A CsvExport must be attached to the book before the
 * parse and finished after it, so that the last block is written and the overall write result is
 * returned.
 */
#include <tarimetr/CsvExport.h>

namespace tarimetr {

namespace {

// Large enough for the safe writer to take each block as it is, without gathering it again.
constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

bool WriteHistoryCsv(ExportFile& file, const std::string& path, const std::vector<HistoryRow>& rows)
{
    if (!file.Open(path)) {
        return false;
    }
    std::string buffer = HistoryCsvHeader();
    bool ok = true;
    for (const HistoryRow& row : rows) {
        AppendHistoryCsvRow(buffer, row);
        // Once a write has failed, the short-circuit skips every later write, but the buffer is
        // still cleared so it stops growing.
        if (buffer.size() >= kBufferSize) {
            ok = ok && file.Write(buffer);
            buffer.clear();
        }
    }
    ok = ok && file.Write(buffer);
    // Commit runs only if every write succeeded, so a partial export is never committed.
    return ok && file.Commit();
}

CsvExport::CsvExport(const AnalysisFilters& filters, ExportFile& file)
    : m_filter(filters), m_file(file), m_buffer(HistoryCsvHeader())
{
    m_buffer.reserve(kBufferSize + 256);
}

void CsvExport::Attach(LogBook& book)
{
    // The lambda holds this, so the CsvExport must outlive every parse of the book it is attached
    // to.
    book.onConnection = [this](const LoggedConnection& c, const std::vector<ConnectionSegment>& segments) {
        Add(c, segments);
    };
}

void CsvExport::Add(const LoggedConnection& c, const std::vector<ConnectionSegment>& segments)
{
    HistoryRow head;
    head.year = static_cast<std::uint16_t>(c.date.year);
    head.month = static_cast<std::uint8_t>(c.date.month);
    head.day = static_cast<std::uint8_t>(c.date.day);
    head.startSecond = static_cast<std::uint32_t>(c.startSecond);
    head.duration = c.duration;
    // One connection can give several rows, one for each segment that passes the filter.
    m_rows.clear();
    for (const ConnectionSegment& s : segments) {
        if (m_filter.Passes(s)) {
            m_sum.Add(s.price, s.seconds, s.first);
            AddToHistoryRows(m_rows, !m_rows.empty(), head, s.year, s.month, s.day, static_cast<int>(s.band), s.seconds,
                             s.price);
        }
    }
    // A connection with no segment passing the filter is neither counted nor written.
    if (m_rows.empty()) {
        return;
    }
    ++m_connections;
    for (const HistoryRow& row : m_rows) {
        AppendHistoryCsvRow(m_buffer, row);
    }
    if (m_buffer.size() >= kBufferSize) {
        Flush();
    }
}

void CsvExport::Flush()
{
    // After a failure, m_ok stays false and later flushes drop their text unwritten.
    m_ok = m_ok && m_file.Write(m_buffer);
    m_buffer.clear();
}

bool CsvExport::Finish()
{
    Flush();
    return m_ok;
}

} // namespace tarimetr
