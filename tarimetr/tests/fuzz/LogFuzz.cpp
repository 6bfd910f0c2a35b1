// Feeds arbitrary bytes to the log reader as a whole file, and the first 62 bytes as one record.
#include <tarimetr/Analysis.h>
#include <tarimetr/ConnectionLog.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarimetr::LogBook book;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const char* error = nullptr;
    tarimetr::ParseLogStream(in, book, &error);
    tarimetr::Analyse(book.segments, tarimetr::AnalysisFilters{});

    unsigned char record[tarimetr::kLogRecordSize] = {};
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    tarimetr::LogBook single;
    tarimetr::ParseLogRecord(record, single);
    return 0;
}
