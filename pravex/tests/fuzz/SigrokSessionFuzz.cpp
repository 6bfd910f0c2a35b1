// Feeds arbitrary bytes to the sigrok session reader and checks the capture it gives.
#include <pravex/SigrokImport.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pravex::ImportOptions options;
    // A short input leaves the choice open; a longer one also tries a choice of channels.
    if (size % 2 == 1)
        options.Channels = {"2", "D0"};
    std::string error;
    const auto capture = pravex::ReadSigrokSession(std::string_view(reinterpret_cast<const char*>(data), size), options,
                                                   "fuzz.sr", &error);
    if (!capture) {
        if (error.empty()) // every refusal says why
            std::abort();
        return 0;
    }
    if (capture->Samples.empty() || capture->Samples.size() > static_cast<std::size_t>(pravex::kMaxBufferSize))
        std::abort();
    if (capture->Names.empty() || capture->Names.size() > 8 || !(capture->SampleRate > 0.0))
        std::abort();
    const unsigned unused = 0xFFu << capture->Names.size();
    for (const std::uint8_t sample : capture->Samples)
        if ((sample & unused) != 0)
            std::abort();
    return 0;
}
