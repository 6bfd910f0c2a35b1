// Feeds arbitrary bytes to the reader of routing netlink datagrams.
#include <tarimetr/NetlinkLinkMonitor.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Aligned as a datagram read from the socket is.
    std::vector<std::uint32_t> aligned((size + 3) / 4);
    if (size != 0) {
        std::memcpy(aligned.data(), data, size);
    }
    bool dumping = true;
    tarimetr::ParseLinkMessages(aligned.data(), size, 1, dumping);
    return 0;
}
