#pragma once
// The updater window's pictures, from the skin (resources/skin, built in).

#include "updater/UpdaterPorts.h"

#include <QIcon>
#include <QPixmap>

namespace lexora {

QPixmap UpdaterSidePicture();                  // 100 x 240: updater-side.svg
QPixmap UpdaterStatusPicture(StepIcon icon);   // 16 x 16: status-*.svg; empty for StepIcon::None
QIcon UpdaterWindowIcon();                     // the main program's icon, icon-main.svg

}  // namespace lexora
