#pragma once
// The skin pictures and icons, drawn from the SVG files built into the program
// so that they stay crisp at any display scale.

#include "mainwindow/MainWindowPorts.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace lexora {

// The picture `name` (a file of resources/skin without ".svg") at `size`
// device-independent pixels for a display of `devicePixelRatio`.
QPixmap SkinPicture(const QString& name, QSize size, qreal devicePixelRatio);

// The picture's own size in device-independent pixels.
QSize SkinPictureSize(const QString& name);

// The main icon or the offline icon.
QIcon SkinIcon(TrayImage image);

}  // namespace lexora
