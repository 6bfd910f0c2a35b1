// The logs the benchmarks read: a million records written once per run into a private folder.
#pragma once

#include <tarimetr/ConnectionLog.h>
#include <tarimetr/LocalTime.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchlog {

inline constexpr int kRecords = 1'000'000;

inline std::filesystem::path Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarimetr-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the log once per run; `make` gives record i.
template <typename Make>
std::string WriteLog(const char* name, Make make, int records = kRecords)
{
    const std::string path = (Folder() / name).string();
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out.write(tarimetr::kLogHeaderRecord, tarimetr::kLogRecordSize);
        for (int i = 0; i < records; ++i) {
            const std::string record = tarimetr::BuildLogRecord(make(i));
            out.write(record.data(), static_cast<std::streamsize>(record.size()));
        }
    }
    return path;
}

/// Connections of a few minutes to an hour, about 150 a day from February 2002 (a million records
/// reach into 2020), every programme.
inline std::string TypicalLogOf(const char* name, int records)
{
    // A small linear congruential walk, so every run writes the same log.
    std::uint32_t seed = 12345;
    return WriteLog(
        name,
        [&seed](int i) {
            const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
            const std::int64_t day = i / 150;
            const std::int64_t start = *tarimetr::MomentOfLocalTime(2002, 2, 1, 0, 0, 0) + day * 86400 + next() % 86000;
            tarimetr::ConnectionRecord r;
            r.connectionStart = start;
            r.lastTick = start + 30 + next() % 3600;
            r.program = 1 + static_cast<int>(next() % 5);
            r.iProgram = static_cast<int>(next() % 6);
            r.livePrice = next() % 5000;
            return r;
        },
        records);
}

inline const std::string& TypicalLog()
{
    static const std::string path = TypicalLogOf("typical.txt", kRecords);
    return path;
}

inline const std::string& CraftedLog()
{
    static const std::string path = WriteLog("crafted.txt", [](int i) {
        const std::int64_t start = *tarimetr::MomentOfLocalTime(2002, 3, 4, 17, 59, 30) + (i % 3000) * 86400LL;
        tarimetr::ConnectionRecord r;
        r.connectionStart = start;
        r.lastTick = start + 78 * 3600 + 59 * 60 + 59;
        r.program = 2;
        r.iProgram = 1;
        r.livePrice = 9999999;
        return r;
    });
    return path;
}
} // namespace benchlog
