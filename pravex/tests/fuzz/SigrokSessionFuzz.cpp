// Feeds arbitrary bytes to the sigrok session reader and checks the capture it gives.
#include "ImportedCaptureCheck.h"

#include <pravex/SigrokImport.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pravex::ImportOptions options = FuzzImportOptions(size, {"2", "D0"});
    std::string error;
    const auto capture = pravex::ReadSigrokSession(std::string_view(reinterpret_cast<const char*>(data), size), options,
                                                   "fuzz.sr", &error);
    CheckImportedCapture(capture, error, options);
    return 0;
}
