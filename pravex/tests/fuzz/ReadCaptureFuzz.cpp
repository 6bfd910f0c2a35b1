// Feeds arbitrary bytes to the capture-file reader and checks the state it leaves behind.
#include "QuietPrompts.h"

#include <pravex/SaveAndReadPvx.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pravex::Analyzer analyzer;
    analyzer.Settings.BufferSize = 100;
    analyzer.State.SampleBuffer.assign(100 + pravex::kBufferMargin, 255);
    QuietPrompts prompts;
    pravex::ReadCaptureContext context{prompts, false, {}};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const pravex::ReadResult result = pravex::ReadCaptureStream(analyzer, in, size, "fuzz.pvx", context);

    // Whatever the file said, the state must stay one the display can use.
    const auto& s = analyzer.State;
    const std::int32_t n = analyzer.Settings.BufferSize;
    if (n < 1 || n > pravex::kMaxBufferSize || s.SampleBuffer.size() < static_cast<std::size_t>(n))
        std::abort();
    if (s.RingStart < 1 || s.RingStart > n)
        std::abort();
    if (result == pravex::ReadResult::Loaded && !(s.SampleRate > 0.0))
        std::abort();
    if (result != pravex::ReadResult::Loaded && (n != 100 || s.RingStart != 1))
        std::abort();
    return 0;
}
