// The images of the main window's buttons, drawn at run time so that they look the same under
// every icon theme and on a platform without one.
#pragma once

#include <QIcon>

enum class TMainIcon { Print, Preview, Insert, Duplicate, Delete, Cancel, Post };

// A 24 x 24 icon (with a 48 x 48 variant for high-resolution screens).
QIcon mainIcon(TMainIcon which);
