#pragma once

#include <QIcon>

namespace pravex {

/// The pictures of the main window's buttons, drawn by hand so that no image plug-in is needed.
enum class ButtonPicture { Go, Left, Right, Plus, Minus, ZoomSel };

QIcon PictureIcon(ButtonPicture picture);

} // namespace pravex
