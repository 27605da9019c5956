/*
 * Renders SVG resources named `:/skin/<name>.svg` into pixmaps and icons. Two function-local
 * static hashes keep every rendered pixmap and every natural size for the rest of the program. Art
 * that cannot be loaded is replaced by a flat grey-blue rectangle, or a natural size of 16×16.
 */
#include "mainwindow/SkinArt.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace lexora {

namespace {

QString ResourcePath(const QString& name)
{
    return QStringLiteral(":/skin/%1.svg").arg(name);
}

// Artwork that failed to load still leaves a visible, neutral shape.
void DrawMissing(QPainter& painter, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(90, 100, 120));
}

}  // namespace

QPixmap SkinPicture(const QString& name, QSize size, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    // The key holds the name, the size and the ratio, such as "title-left/120x30@2", so each
    // combination is rendered once.
    const QString key = QStringLiteral("%1/%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    // The pixmap is in device pixels, 240×60 for 120×30 at ratio 2, while the SVG is rendered into
    // the device-independent rectangle.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer renderer(ResourcePath(name));
    if (renderer.isValid()) {
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        DrawMissing(painter, size);
    }
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

QSize SkinPictureSize(const QString& name)
{
    // Asked at every paint of the window: the artwork is parsed once.
    static QHash<QString, QSize> sizes;
    if (const auto found = sizes.constFind(name); found != sizes.constEnd()) {
        return *found;
    }
    QSvgRenderer renderer(ResourcePath(name));
    const QSize size = renderer.isValid() ? renderer.defaultSize() : QSize(16, 16);
    sizes.insert(name, size);
    return size;
}

QIcon SkinIcon(TrayImage image)
{
    const QString name = image == TrayImage::Main ? QStringLiteral("icon-main") : QStringLiteral("icon-offline");
    QIcon icon;
    // One pixmap per common icon side, drawn at ratio 1.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(SkinPicture(name, QSize(side, side), 1.0));
    }
    return icon;
}

}  // namespace lexora
