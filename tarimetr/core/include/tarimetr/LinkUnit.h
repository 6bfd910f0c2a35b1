#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarimetr {

/// One notice of the kernel about a network interface.
struct LinkNotice
{
    std::string name;
    bool up = false;      ///< administratively up with carrier; false also when the interface is gone
    bool initial = false; ///< from the listing at start: the state as found, no change
};

/// Where link notices come from: a descriptor that becomes readable when notices wait.
class LinkMonitor
{
public:
    virtual ~LinkMonitor() = default;
    virtual int Descriptor() const = 0;
    /// The notices that wait, without blocking.
    virtual std::vector<LinkNotice> ReadNotices() = 0;
};

/// What the stopwatch must do after a link notice or a tick.
enum class LinkCommand {
    None,
    Start,  ///< as "Start" would
    Hold,   ///< the link went down: stop counting, the connection may come back
    Resume, ///< the link came back within the flap time: the same connection goes on
    Stop,   ///< as "Stop" would, at the time of the last tick before the link went down
};

/// True when `name` matches one of the comma-separated `patterns` (shell wildcards * and ?).
bool InterfaceListed(const std::string& patterns, const std::string& name);

/// Starts and stops the stopwatch with the link: the link is up while any listed interface is up.
/// It acts on changes only, so a manual Start or Stop holds until the link changes again. A link
/// that goes down and comes back within kFlapSeconds is one connection.
class LinkUnit
{
public:
    static constexpr std::int64_t kFlapSeconds = 5;

    /// `running`: the stopwatch runs now.
    LinkCommand OnNotice(const LinkNotice& notice, const std::string& patterns, bool running, std::int64_t now);
    /// Each tick while holding: Stop once the flap time is over.
    LinkCommand OnTick(bool running, std::int64_t now);
    /// A manual Start or Stop ends any hold.
    void OnManual() { m_holding = false; }
    /// The option was switched off: nothing is held any more.
    void Reset() { m_holding = false; }

    bool Holding() const { return m_holding; }
    bool LinkUp() const;

private:
    std::map<std::string, bool> m_up; ///< listed interfaces and whether each is up
    bool m_holding = false;
    std::int64_t m_downAt = 0;
};

} // namespace tarimetr
