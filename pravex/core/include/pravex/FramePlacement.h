#pragma once

#include <pravex/TracePaint.h>

namespace pravex {

/// The window's frame as restored from the settings, fitted into the screen's available area: the size
/// no larger than the area (nor below the form's minimum) and the frame moved so all of it is on the
/// area. A frame wider or taller than the area starts at the area's left or top edge.
Rect ClampFrame(const Rect& frame, const Rect& available);

} // namespace pravex
