/*
 * Renders the updater's built-in SVG skin pictures into pixmaps at the application's device pixel
 * ratio. Render backs each picture with width*ratio by height*ratio physical pixels, so it shows
 * sharp at the logical size asked for. The public functions only choose the resource and size. The
 * window icon carries 16, 32 and 48 pixel renderings.
 */
#include "updater/UpdaterArtwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace lexora {
namespace {

// Drawn at the screen's pixel density, shown at `width` x `height` logical pixels.
QPixmap Render(const char* name, int width, int height)
{
    // Uses 1.0 when no application object exists yet.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A transparent fill keeps the areas the SVG leaves unpainted see-through.
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/skin/%1.svg").arg(QLatin1String(name)));
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return picture;
}

}  // namespace

QPixmap UpdaterSidePicture() { return Render("updater-side", 100, 240); }

QPixmap UpdaterStatusPicture(StepIcon icon)
{
    switch (icon) {
    case StepIcon::Arrow:
        return Render("status-arrow", 16, 16);
    case StepIcon::Check:
        return Render("status-check", 16, 16);
    case StepIcon::Cross:
        return Render("status-cross", 16, 16);
    case StepIcon::None:
        break;
    }
    // StepIcon::None, or any value not listed, yields a null pixmap, which leaves the icon label
    // blank.
    return {};
}

QIcon UpdaterWindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) icon.addPixmap(Render("icon-main", size, size));
    return icon;
}

}  // namespace lexora
