#pragma once

#include <string>

namespace quillbox {

/// The window class of the program that owns the clipboard now, on X11: the WM_CLASS of the owner's
/// window, of its client leader or of a window above it; a program whose selection window carries
/// none (xclip, for one) is taken to be the one with the keyboard focus. Empty off X11 or when
/// nothing tells. Asks the X server only, never the owner, so it cannot hang on a silent program.
std::string X11CopierClass();

/// The class part of a WM_CLASS value ("instance\0Class\0"), else its instance part.
std::string ClassOfWmClass(const std::string& value);

} // namespace quillbox
