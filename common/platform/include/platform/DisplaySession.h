#pragma once

#include <platform/Environment.h>

#include <string>
#include <string_view>

namespace platform {

/// True in a Wayland session where X11 is reachable through XWayland ($DISPLAY set) and nobody
/// chose a Qt platform ($QT_QPA_PLATFORM unset or empty): the start-up then picks X11, which the
/// programs need for global keys, window positions and XOR drawing.
bool ShouldSelectX11(const Environment& environment);

/// One spelling for each X server a $DISPLAY value can name, so that ":0", ":0.1", "unix:0" and
/// "unix/host:0" (the local socket, any screen) all give ":0", and so do the TCP names of this
/// machine ("localhost:0", "127.0.0.1:0", "[tcp/]::1:0", "<thisHost>:0"): a server that listens on
/// TCP is reached under both. Another machine's display keeps its host (lower case, screen
/// dropped). A value that does not parse is returned as it is.
std::string NormalizeX11Display(std::string_view display, std::string_view thisHost);

/// The display this session shows on ($DISPLAY normalised, else $WAYLAND_DISPLAY, else "none"),
/// made safe for a file name: characters other than letters, digits, '.', '-' and '_' become '_'.
std::string DisplayName(const Environment& environment);

} // namespace platform
