// Feeds arbitrary bytes to the sigrok session reader and checks the capture it gives.
#include "ImportedCaptureCheck.h"

#include <pravex/SigrokImport.h>

#include <cstdint>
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
    CheckImportedCapture(capture, error);
    return 0;
}
