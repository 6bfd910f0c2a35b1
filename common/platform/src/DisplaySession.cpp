#include <platform/DisplaySession.h>

#include <algorithm>

namespace platform {

namespace {

bool IsSet(const Environment& environment, std::string_view name)
{
    const auto value = environment.Variable(name);
    return value && !value->empty();
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

bool ShouldSelectX11(const Environment& environment)
{
    const bool wayland =
        IsSet(environment, "WAYLAND_DISPLAY") || environment.Variable("XDG_SESSION_TYPE").value_or("") == "wayland";
    return wayland && IsSet(environment, "DISPLAY") && !IsSet(environment, "QT_QPA_PLATFORM");
}

std::string NormalizeX11Display(std::string_view display, std::string_view thisHost)
{
    // [protocol/][host]:number[.screen]
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(display);
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    if (const auto dot = number.find('.'); dot != std::string_view::npos) {
        if (!AllDigits(number.substr(dot + 1)))
            return std::string(display);
        number = number.substr(0, dot);
    }
    // "host::0" is DECnet: left alone, as anything else unusual.
    if (!AllDigits(number) || (!host.empty() && host.back() == ':'))
        return std::string(display);
    number.remove_prefix(std::min(number.find_first_not_of('0'), number.size() - 1));

    std::string_view protocol;
    if (const auto slash = host.find('/'); slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    const std::string lowerProtocol = Lower(protocol);
    const std::string lowerHost = Lower(host);
    // Xlib and xcb take an empty host, the host "unix" or the protocol "unix" for the local socket.
    if (lowerProtocol == "unix" || (protocol.empty() && (host.empty() || lowerHost == "unix")))
        return ":" + std::string(number);
    // Over TCP to this machine, display N is port 6000+N of the server that also listens on the
    // local socket N: one server under two names, so one lock.
    if (lowerHost.empty() || lowerHost == "localhost" || lowerHost == "127.0.0.1" || lowerHost == "::1" ||
        (!thisHost.empty() && lowerHost == Lower(thisHost)))
        return ":" + std::string(number);
    return lowerHost + ":" + std::string(number);
}

std::string DisplayName(const Environment& environment)
{
    std::string name = environment.Variable("DISPLAY").value_or("");
    if (!name.empty())
        name = NormalizeX11Display(name, environment.HostName());
    if (name.empty())
        name = environment.Variable("WAYLAND_DISPLAY").value_or("");
    if (name.empty())
        return "none";
    for (char& c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!safe)
            c = '_';
    }
    return name;
}

} // namespace platform
