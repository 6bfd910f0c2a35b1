// Feeds arbitrary bytes to the reader of the running-connection file, with settings that point
// logging somewhere, and builds the log record and the messages the next start would show.
#include <tarimetr/ConnectionLog.h>
#include <tarimetr/RunningConnection.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarimetr::TarimetrSettings settings;
    settings.protokolovat = 1;
    settings.soubor = "/log/protokol.txt";
    // libFuzzer hands an empty input as a null pointer, which string_view may not take with a size.
    const std::string_view text = size > 0 ? std::string_view(reinterpret_cast<const char*>(data), size) : "";
    // 2 March 2026 09:00 UTC, as a next start would see it.
    const tarimetr::RunningConnectionFile file = tarimetr::ReadRunningConnection(text, settings, 1772442000);
    const std::string problem = tarimetr::RunningConnectionProblemText(file, "/state/bezici-spojeni.txt");
    if (file.verdict == tarimetr::RunningConnectionFile::Verdict::Whole ||
        file.verdict == tarimetr::RunningConnectionFile::Verdict::Patched) {
        const std::string record = tarimetr::BuildLogRecord(file.connection.Record());
        const std::string told = tarimetr::RecoveredConnectionText(file, settings.soubor);
        // A record that is not exactly one record would shift every later one in the log.
        if (record.size() != tarimetr::kLogRecordSize || told.empty()) {
            __builtin_trap();
        }
    }
    // Every file but a whole one (or none) has something to tell.
    if (problem.empty() != (file.verdict == tarimetr::RunningConnectionFile::Verdict::None ||
                            file.verdict == tarimetr::RunningConnectionFile::Verdict::Whole)) {
        __builtin_trap();
    }
    return 0;
}
