// The kernel's link notices: the listing at open from a real socket, and damaged datagrams.
#include <tarimetr/NetlinkLinkMonitor.h>

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace tarimetr;

// Skips rather than fails where Open fails, since the test needs a routing netlink socket from the
// running kernel.
TEST(NetlinkLinkMonitor, TheListingAtOpenTellsOfTheLoopbackAsInitialAndUp)
{
    NetlinkLinkMonitor monitor;
    if (!monitor.Open()) {
        GTEST_SKIP() << "no routing netlink socket here: " << monitor.Error();
    }
    std::vector<LinkNotice> notices;
    // The listing comes as soon as the kernel answers; a second is far more than it takes.
    pollfd p{monitor.Descriptor(), POLLIN, 0};
    // The listing can span several datagrams, so notices pile up until one is named "lo"; each
    // poll waits at most 1000 ms, and a timeout fails the assertion rather than looping forever.
    while (std::none_of(notices.begin(), notices.end(), [](const LinkNotice& n) { return n.name == "lo"; })) {
        ASSERT_EQ(poll(&p, 1, 1000), 1) << "no listing from the kernel";
        auto more = monitor.ReadNotices();
        notices.insert(notices.end(), more.begin(), more.end());
    }
    // The loop above ends only once "lo" is present, so find_if cannot return end here.
    const auto lo = std::find_if(notices.begin(), notices.end(), [](const LinkNotice& n) { return n.name == "lo"; });
    EXPECT_TRUE(lo->initial);
    EXPECT_TRUE(lo->up);
}

namespace {

/// One link message: header, ifinfomsg with `flags`, and the name attribute.
std::vector<unsigned char> LinkMessage(std::uint16_t type, unsigned flags, const char* name, unsigned seq)
{
    // The length counts the terminating NUL, so the attribute carries a C string.
    const std::size_t nameLen = std::strlen(name) + 1;
    // Each part is padded to 4 bytes: for "t0", nameLen is 3, RTA_LENGTH(3) is 4 + 3 = 7 and
    // aligns to 8, so total is 16 + 16 + 8 = 40; "ppp0" and "wwan0" both come to 44.
    const std::size_t total = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg)) + RTA_ALIGN(RTA_LENGTH(nameLen));
    // The vector starts zeroed, so padding bytes and unset header fields are 0.
    std::vector<unsigned char> bytes(NLMSG_ALIGN(total));
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(total);
    header.nlmsg_type = type;
    // The test expects initial only for the message whose sequence number matches the one passed
    // to ParseLinkMessages.
    header.nlmsg_seq = seq;
    std::memcpy(bytes.data(), &header, sizeof header);
    ifinfomsg info{};
    info.ifi_flags = flags;
    std::memcpy(bytes.data() + NLMSG_HDRLEN, &info, sizeof info);
    rtattr attr{};
    attr.rta_len = static_cast<unsigned short>(RTA_LENGTH(nameLen));
    attr.rta_type = IFLA_IFNAME;
    // Link attributes start right after the aligned ifinfomsg.
    unsigned char* at = bytes.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg));
    std::memcpy(at, &attr, sizeof attr);
    // RTA_LENGTH(0) is the aligned size of the attribute header, so the name starts just after it.
    std::memcpy(at + RTA_LENGTH(0), name, nameLen);
    return bytes;
}

} // namespace

TEST(NetlinkLinkMonitor, MessagesGiveNameAndStateAndDamageEndsTheReading)
{
    const auto first = LinkMessage(RTM_NEWLINK, IFF_UP | IFF_RUNNING, "t0", 7);
    std::vector<unsigned char> datagram = first;
    // IFF_UP without IFF_RUNNING: the notice is expected not to be up.
    const auto noCarrier = LinkMessage(RTM_NEWLINK, IFF_UP, "ppp0", 0);
    // A removed link is expected not up, whatever its flags say.
    const auto gone = LinkMessage(RTM_DELLINK, IFF_UP | IFF_RUNNING, "wwan0", 0);
    datagram.insert(datagram.end(), noCarrier.begin(), noCarrier.end());
    datagram.insert(datagram.end(), gone.begin(), gone.end());
    bool dumping = true;
    const auto notices = ParseLinkMessages(datagram.data(), datagram.size(), 7, dumping);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].name, "t0");
    EXPECT_TRUE(notices[0].up);
    EXPECT_TRUE(notices[0].initial);
    EXPECT_EQ(notices[1].name, "ppp0");
    EXPECT_FALSE(notices[1].up);
    EXPECT_FALSE(notices[1].initial);
    EXPECT_EQ(notices[2].name, "wwan0");
    EXPECT_FALSE(notices[2].up);

    // Cut anywhere, a datagram gives the whole messages before the cut and nothing made up.
    for (std::size_t cut = 0; cut < datagram.size(); ++cut) {
        bool d = false;
        const auto part = ParseLinkMessages(datagram.data(), cut, 0, d);
        // With messages of 40, 44 and 44 bytes, whole is 0 for cuts below 40, 1 up to 83 and 2
        // from 84; the loop stops before 128, so the third is never whole.
        const std::size_t whole = (cut >= first.size()) + (cut >= first.size() + noCarrier.size());
        EXPECT_EQ(part.size(), whole) << cut;
        for (const LinkNotice& n : part) {
            // Partial bytes must never yield a notice with a name that was not sent.
            EXPECT_TRUE(n.name == "t0" || n.name == "ppp0" || n.name == "wwan0") << cut;
        }
    }
    // A length beyond the datagram ends the reading.
    std::vector<unsigned char> lying = gone;
    nlmsghdr header;
    std::memcpy(&header, lying.data(), sizeof header);
    // 4096 is far beyond the 44 bytes present, so the parser must stop rather than read past the
    // buffer.
    header.nlmsg_len = 4096;
    std::memcpy(lying.data(), &header, sizeof header);
    bool d = false;
    EXPECT_TRUE(ParseLinkMessages(lying.data(), lying.size(), 0, d).empty());
}
