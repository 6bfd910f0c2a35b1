#pragma once

#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionHistory.h>
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/ExportFile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarimetr {

/// Writes `rows` as the CSV file at `path`; false when it could not be written whole.
bool WriteHistoryCsv(ExportFile& file, const std::string& path, const std::vector<HistoryRow>& rows);

/// The CSV of a log written while the log is read, one connection at a time: memory does not grow
/// with the log. Rows and totals follow the same filter as the report and the history.
class CsvExport
{
public:
    /// `file` has been opened.
    CsvExport(const AnalysisFilters& filters, ExportFile& file);
    CsvExport(const CsvExport&) = delete;
    CsvExport& operator=(const CsvExport&) = delete;

    /// Takes the connections of `book` as they are read.
    void Attach(LogBook& book);
    /// Writes what is still buffered; false when any write failed.
    bool Finish();

    /// Connections with at least one piece that passed.
    std::size_t Connections() const { return m_connections; }
    AnalysisTotals Totals() const { return m_sum.Totals(); }

private:
    void Add(const LoggedConnection& connection, const std::vector<ConnectionSegment>& segments);
    void Flush();

    SegmentFilter m_filter;
    ExportFile& m_file;
    ChargeSum m_sum;
    std::vector<HistoryRow> m_rows; ///< of one connection
    std::string m_buffer;
    std::size_t m_connections = 0;
    bool m_ok = true;
};

} // namespace tarimetr
