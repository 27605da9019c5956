#pragma once
// The updater window's pictures. Stand-ins drawn here until the skin's SVGs
// (resources/skin/updater-side.svg, status-*.svg) are in the build; each picture
// comes from one function, so switching to a file is one line per picture.

#include "updater/UpdaterPorts.h"

#include <QIcon>
#include <QPixmap>

namespace lexora {

QPixmap UpdaterSidePicture();                  // 100 x 240
QPixmap UpdaterStatusPicture(StepIcon icon);   // 16 x 16; empty for StepIcon::None
QIcon UpdaterWindowIcon();

}  // namespace lexora
