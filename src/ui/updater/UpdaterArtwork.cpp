#include "updater/UpdaterArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lexora {
namespace {

const QColor kGreen(0x2e, 0xa0, 0x43);
const QColor kRed(0xd0, 0x2b, 0x2b);

// Two arrows chasing each other round a circle: the "update" sign.
void DrawCircularArrows(QPainter& painter, QPointF centre, qreal radius, const QColor& colour)
{
    QPen pen(colour, radius * 0.28, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (const int start : {30, 210}) {
        painter.drawArc(circle, start * 16, 130 * 16);
        const qreal end = qDegreesToRadians(static_cast<qreal>(start + 130));
        const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
        const QPointF along(-std::sin(end), -std::cos(end));  // direction of travel
        const QPointF across(std::cos(end), -std::sin(end));
        const qreal size = radius * 0.45;
        QPainterPath head;
        head.moveTo(tip + along * size);
        head.lineTo(tip + across * size * 0.8);
        head.lineTo(tip - across * size * 0.8);
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(head);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    }
}

}  // namespace

QPixmap UpdaterSidePicture()
{
    QPixmap picture(100, 240);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(0x1d, 0x5f, 0xb8));
    sky.setColorAt(1, QColor(0x0b, 0x2f, 0x6b));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(50, 95), 38, 38);
    DrawCircularArrows(painter, QPointF(50, 95), 26, QColor(0x5c, 0xd6, 0x6a));
    return picture;
}

QPixmap UpdaterStatusPicture(StepIcon icon)
{
    if (icon == StepIcon::None) {
        return {};
    }
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case StepIcon::Arrow: {
        QPainterPath arrow;
        arrow.moveTo(2, 6);
        arrow.lineTo(8, 6);
        arrow.lineTo(8, 2);
        arrow.lineTo(14, 8);
        arrow.lineTo(8, 14);
        arrow.lineTo(8, 10);
        arrow.lineTo(2, 10);
        arrow.closeSubpath();
        painter.fillPath(arrow, kGreen);
        break;
    }
    case StepIcon::Check:
        painter.setPen(QPen(kGreen, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case StepIcon::Cross:
        painter.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case StepIcon::None:
        break;
    }
    return picture;
}

QIcon UpdaterWindowIcon()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1d, 0x5f, 0xb8));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    DrawCircularArrows(painter, QPointF(16, 16), 9, QColor(0x5c, 0xd6, 0x6a));
    return QIcon(picture);
}

}  // namespace lexora
