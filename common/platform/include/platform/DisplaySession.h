#pragma once

#include <platform/Environment.h>

#include <string>

namespace platform {

/// True in a Wayland session where X11 is reachable through XWayland ($DISPLAY set) and nobody
/// chose a Qt platform ($QT_QPA_PLATFORM unset or empty): the start-up then picks X11, which the
/// programs need for global keys, window positions and XOR drawing.
bool ShouldSelectX11(const Environment& environment);

/// The display this session shows on ($DISPLAY, else $WAYLAND_DISPLAY, else "none"), made safe
/// for a file name: characters other than letters, digits, '.', '-' and '_' become '_'.
std::string DisplayName(const Environment& environment);

} // namespace platform
