#pragma once

#include <tarimetr/LinkUnit.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarimetr {

/// The kernel's link notices from a routing netlink socket joined to RTMGRP_LINK: the kernel tells
/// of each change, nothing is polled. At open it asks for the list of links once; those notices come
/// marked `initial`.
class NetlinkLinkMonitor : public LinkMonitor
{
public:
    NetlinkLinkMonitor() = default;
    ~NetlinkLinkMonitor() override;
    NetlinkLinkMonitor(const NetlinkLinkMonitor&) = delete;
    NetlinkLinkMonitor& operator=(const NetlinkLinkMonitor&) = delete;

    /// False with `Error()` when the socket cannot be opened or bound.
    bool Open();
    const std::string& Error() const { return m_error; }

    int Descriptor() const override { return m_fd; }
    std::vector<LinkNotice> ReadNotices() override;

private:
    int m_fd = -1;
    unsigned m_dumpSeq = 0;
    bool m_dumping = false;
    std::string m_error;
};

/// The link notices in one datagram of a routing netlink socket; `dumping` is cleared at the end of
/// the listing asked for with sequence number `dumpSeq`. Damaged or cut messages end the reading.
std::vector<LinkNotice> ParseLinkMessages(const void* data, std::size_t size, unsigned dumpSeq, bool& dumping);

} // namespace tarimetr
