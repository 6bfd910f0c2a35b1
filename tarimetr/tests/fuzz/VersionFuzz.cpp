// Feeds arbitrary bytes to the judge of the version server's answer.
#include <tarimetr/VersionCheck.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    tarimetr::ParseVersionAnswer(text, size);
    tarimetr::ParseVersionAnswer(text, size, std::nullopt);
    return 0;
}
