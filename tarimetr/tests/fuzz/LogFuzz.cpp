// Feeds arbitrary bytes to the log reader as a whole file, and the first 62 bytes as one record.
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionLog.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarimetr::AnalysisTally tally(tarimetr::AnalysisFilters{});
    tarimetr::LogBook book;
    book.onSegment = [&tally](const tarimetr::ConnectionSegment& s) { tally.Add(s); };
    // libFuzzer hands an empty input as a null pointer, which neither std::string nor memcpy may take.
    const std::string bytes = size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    std::istringstream in(bytes);
    const char* error = nullptr;
    tarimetr::ParseLogStream(in, book, &error);
    tally.Totals();

    unsigned char record[tarimetr::kLogRecordSize] = {};
    std::memcpy(record, bytes.data(), bytes.size() < sizeof record ? bytes.size() : sizeof record);
    tarimetr::LogBook single;
    tarimetr::ParseLogRecord(record, single);
    return 0;
}
