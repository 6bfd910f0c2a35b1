#pragma once

#include <QPixmap>

/// The pictures of the window, drawn at run time: the about picture (589 x 201) and the program
/// icon (32 x 32).
QPixmap AboutPicture();
QPixmap ProgramIcon();
