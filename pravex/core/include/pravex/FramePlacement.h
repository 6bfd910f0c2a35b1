#pragma once

#include <pravex/TracePaint.h>

namespace pravex {

/// The window's frame as restored from the settings, fitted into the screen's available area: the size
/// no larger than the area (nor below the form's minimum) and the frame moved so all of it is on the
/// area. A frame wider or taller than the area starts at the area's left or top edge.
Rect ClampFrame(const Rect& frame, const Rect& available);

/// Where a panel of `width` x `height` (frame included) opens beside the window frame `window`: `gap` right
/// of it where that fits on the available area, else as far left of it, else against the area's right
/// edge over the window. Its top is the window's, moved so the panel stays on the area; a panel larger
/// than the area is cut to it.
Rect PlaceBeside(const Rect& window, int width, int height, const Rect& available, int gap = 4);

} // namespace pravex
