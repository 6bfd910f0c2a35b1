/*
 * Decides from link notices of network interfaces when the stopwatch should start, hold, resume or
 * stop. InterfaceListed picks the interfaces the user listed as comma-separated wildcard patterns.
 * OnNotice keeps the set of listed interfaces that are up and reacts only when the link as a whole
 * changes; the link counts as up while any of them is. A drop during a running connection puts the
 * unit into holding and records the time. OnTick turns a hold that lasts kFlapSeconds into Stop,
 * while a return within that time resumes.
 */
#include <tarimetr/LinkUnit.h>

#include <algorithm>
#include <string_view>

namespace tarimetr {

namespace {

// '?' matches any one character and '*' any run. On a mismatch the last '*' takes one more
// character and matching restarts after it. Example: "eth*" against "eth0" matches "eth", then the
// '*' takes the "0".
bool Matches(std::string_view pattern, std::string_view name)
{
    // Iterative wildcard match: '*' backtracks to its last position only.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

bool InterfaceListed(const std::string& patterns, const std::string& name)
{
    std::string_view rest = patterns;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = Trimmed(rest.substr(0, comma));
        // Empty items, such as those from ",," or a trailing comma, never match.
        if (!item.empty() && Matches(item, name)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(comma + 1);
    }
}

bool LinkUnit::LinkUp() const
{
    return std::any_of(m_up.begin(), m_up.end(), [](const auto& entry) { return entry.second; });
}

LinkCommand LinkUnit::OnNotice(const LinkNotice& notice, const std::string& patterns, bool running, std::int64_t now)
{
    if (!InterfaceListed(patterns, notice.name)) {
        return LinkCommand::None;
    }
    const bool wasUp = LinkUp();
    if (notice.up) {
        m_up[notice.name] = true;
    } else {
        m_up.erase(notice.name);
    }
    const bool isUp = LinkUp();
    // The state found at start, and repeated notices of a state already known, change nothing.
    if (notice.initial || wasUp == isUp) {
        return LinkCommand::None;
    }
    if (isUp) {
        if (m_holding) {
            m_holding = false;
            // The hold ends here, before kFlapSeconds ran out.
            return running ? LinkCommand::Resume : LinkCommand::Start;
        }
        // Started by hand before the link came: it goes on, and the link now ends it.
        return running ? LinkCommand::None : LinkCommand::Start;
    }
    if (!running) {
        return LinkCommand::None;
    }
    m_holding = true;
    m_downAt = now;
    return LinkCommand::Hold;
}

LinkCommand LinkUnit::OnTick(bool running, std::int64_t now)
{
    if (!m_holding) {
        return LinkCommand::None;
    }
    if (!running) {
        m_holding = false;
        return LinkCommand::None;
    }
    if (now - m_downAt < kFlapSeconds) {
        return LinkCommand::None;
    }
    m_holding = false;
    return LinkCommand::Stop;
}

} // namespace tarimetr
