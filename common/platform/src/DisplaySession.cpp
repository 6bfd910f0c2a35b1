#include <platform/DisplaySession.h>

namespace platform {

namespace {

bool IsSet(const Environment& environment, std::string_view name)
{
    const auto value = environment.Variable(name);
    return value && !value->empty();
}

} // namespace

bool ShouldSelectX11(const Environment& environment)
{
    const bool wayland =
        IsSet(environment, "WAYLAND_DISPLAY") || environment.Variable("XDG_SESSION_TYPE").value_or("") == "wayland";
    return wayland && IsSet(environment, "DISPLAY") && !IsSet(environment, "QT_QPA_PLATFORM");
}

std::string DisplayName(const Environment& environment)
{
    std::string name = environment.Variable("DISPLAY").value_or("");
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
