/*
 * Watches network interface changes over a rtnetlink socket. Open binds to the link multicast
 * group and then asks the kernel for a dump of all links. ReadNotices drains the non-blocking
 * socket and passes each datagram to ParseLinkMessages, which turns new- and deleted-link messages
 * into notices carrying a name and an up state. Messages answering the dump carry its sequence
 * number and are marked initial until a DONE or ERROR with that number clears m_dumping. A failed
 * Open leaves m_fd at −1 with m_error set, and reading then yields nothing.
 */
#include <tarimetr/NetlinkLinkMonitor.h>

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarimetr {

NetlinkLinkMonitor::~NetlinkLinkMonitor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool NetlinkLinkMonitor::Open()
{
    // With the socket non-blocking, recv fails once the queue is empty, which ends the reading
    // loop instead of blocking the caller.
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_fd < 0) {
        m_error = std::string("netlink socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK;
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        m_error = std::string("netlink bind: ") + std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Joined before asking: a change during the listing is not lost, it comes after it.
    struct
    {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    // The length covers both the header and the ifinfomsg that follows it.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // Sequence 1 marks the dump's answers; messages without it are taken as live changes.
    request.header.nlmsg_seq = m_dumpSeq = 1;
    request.info.ifi_family = AF_UNSPEC;
    // A zeroed address with only the family set addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
        m_error = std::string("netlink request: ") + std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_dumping = true;
    return true;
}

std::vector<LinkNotice> NetlinkLinkMonitor::ReadNotices()
{
    std::vector<LinkNotice> notices;
    if (m_fd < 0) {
        return notices;
    }
    alignas(nlmsghdr) char buffer[32768];
    while (true) {
        // Reading repeats until recv returns 0 or fails with anything but EINTR or ENOBUFS, such
        // as EAGAIN on an empty queue.
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            // ENOBUFS: notices were dropped; the next ones still tell each link's state.
            if (errno == EINTR || errno == ENOBUFS) {
                continue;
            }
            break;
        }
        if (n == 0) {
            break;
        }
        // `m_dumping` is passed by reference, so a dump whose answer spans several datagrams stays
        // marked until its DONE arrives.
        auto more = ParseLinkMessages(buffer, static_cast<std::size_t>(n), m_dumpSeq, m_dumping);
        notices.insert(notices.end(), more.begin(), more.end());
    }
    return notices;
}

std::vector<LinkNotice> ParseLinkMessages(const void* data, std::size_t size, unsigned dumpSeq, bool& dumping)
{
    std::vector<LinkNotice> notices;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    // `offset` never passes `size`, because each step is checked below, so the unsigned
    // subtraction cannot wrap.
    while (size - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, bytes + offset, sizeof header);
        // A length shorter than a header or running past the buffer stops parsing the rest of this
        // datagram.
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > size - offset) {
            break;
        }
        const unsigned char* body = bytes + offset + NLMSG_HDRLEN;
        const std::size_t bodySize = header.nlmsg_len >= NLMSG_HDRLEN ? header.nlmsg_len - NLMSG_HDRLEN : 0;
        const bool fromDump = dumping && header.nlmsg_seq == dumpSeq;
        // An ERROR carrying the dump's sequence also ends dumping, so later messages are not
        // marked initial.
        if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
            if (fromDump) {
                dumping = false;
            }
        } else if ((header.nlmsg_type == RTM_NEWLINK || header.nlmsg_type == RTM_DELLINK) &&
                   bodySize >= sizeof(ifinfomsg)) {
            ifinfomsg info;
            std::memcpy(&info, body, sizeof info);
            LinkNotice notice;
            // Up means usable: switched up and with carrier.
            notice.up = header.nlmsg_type == RTM_NEWLINK && (info.ifi_flags & IFF_UP) != 0 &&
                        (info.ifi_flags & IFF_RUNNING) != 0;
            notice.initial = fromDump;
            // Attributes begin after the ifinfomsg, rounded up to netlink alignment.
            std::size_t at = NLMSG_ALIGN(sizeof(ifinfomsg));
            while (at + sizeof(rtattr) <= bodySize) {
                rtattr attr;
                std::memcpy(&attr, body + at, sizeof attr);
                // A malformed attribute stops the scan, but a name found before it is kept.
                if (attr.rta_len < sizeof attr || attr.rta_len > bodySize - at) {
                    break;
                }
                if (attr.rta_type == IFLA_IFNAME) {
                    const char* text = reinterpret_cast<const char*>(body + at + RTA_LENGTH(0));
                    const std::size_t room = attr.rta_len - RTA_LENGTH(0);
                    // strnlen keeps the name within the attribute's payload even when it has no
                    // terminator.
                    notice.name.assign(text, strnlen(text, room));
                }
                at += RTA_ALIGN(attr.rta_len);
            }
            // A link message without an IFLA_IFNAME attribute gives no notice.
            if (!notice.name.empty()) {
                notices.push_back(std::move(notice));
            }
        }
        const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
        // A last message whose padding would run past the buffer ends the loop.
        if (step > size - offset) {
            break;
        }
        offset += step;
    }
    return notices;
}

} // namespace tarimetr
