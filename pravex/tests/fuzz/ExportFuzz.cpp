// Reads arbitrary bytes as a capture file and exports what loads as a VCD and as a sigrok session:
// both must be written, and the session must hold exactly one byte a capture sample.
#include "QuietPrompts.h"

#include <pravex/SaveAndReadPvx.h>
#include <pravex/SigrokExport.h>
#include <pravex/VcdExport.h>

#include <zip.h>

#include <testing/TempDir.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

/// A private folder for this process's files, removed at exit (set TMPDIR=/dev/shm for speed).
const testsupport::TempDir& Work()
{
    static const testsupport::TempDir folder("export-fuzz");
    return folder;
}

/// The bytes in the session's "logic-1-N" members, or -1 when it does not open.
std::int64_t SessionSamples(const std::filesystem::path& path)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        return -1;
    std::int64_t samples = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
            std::string_view(st.name).rfind("logic-1-", 0) == 0)
            samples += static_cast<std::int64_t>(st.size);
    }
    zip_discard(archive);
    return samples;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pravex::Analyzer analyzer;
    analyzer.Settings.BufferSize = 100;
    analyzer.State.SampleBuffer.assign(100 + pravex::kBufferMargin, 255);
    QuietPrompts prompts;
    pravex::ReadCaptureContext context{prompts, false, {}};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (pravex::ReadCaptureStream(analyzer, in, size, "fuzz.pvx", context) != pravex::ReadResult::Loaded)
        return 0;
    // Longer captures only run the same loops for longer, at seconds an input.
    if (analyzer.Settings.BufferSize > (1 << 16))
        return 0;
    const pravex::InputMode lines = size % 2 == 0 ? pravex::InputMode::DataLines : pravex::InputMode::StatusLines;
    std::string error;
    if (!pravex::WriteVcd(analyzer, lines, Work() / "x.vcd", &error))
        std::abort();
    if (!pravex::WriteSigrokSession(analyzer, lines, Work() / "x.sr", &error, 4096))
        std::abort();
    if (SessionSamples(Work() / "x.sr") != analyzer.Settings.BufferSize)
        std::abort();
    return 0;
}
