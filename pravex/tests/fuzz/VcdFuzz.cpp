// Feeds arbitrary bytes to the VCD reader and checks the capture it gives.
#include "ImportedCaptureCheck.h"

#include <pravex/VcdImport.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pravex::ImportOptions options = FuzzImportOptions(size, {"2", "a", "top.b[1]"});
    if (size % 3 == 0)
        options.Rate = 1e6;
    std::string error;
    const auto capture =
        pravex::ReadVcd(std::string_view(reinterpret_cast<const char*>(data), size), options, "fuzz.vcd", &error);
    CheckImportedCapture(capture, error, options);
    return 0;
}
