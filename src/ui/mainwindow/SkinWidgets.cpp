#include "mainwindow/SkinWidgets.h"

#include "base/QtMessageBox.h"
#include "mainwindow/SkinArt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace lexora {

namespace {

QString ButtonArt(int index, ButtonImage image)
{
    const char* state = image == ButtonImage::Hover      ? "hover"
                        : image == ButtonImage::Disabled ? "disabled"
                                                         : "normal";
    return QStringLiteral("button-%1-%2").arg(index).arg(QLatin1String(state));
}

}  // namespace

SkinPictureWidget::SkinPictureWidget(QString art, QWidget* window) : QWidget(window), art_(std::move(art))
{
    setMouseTracking(true);
    resize(SkinPictureSize(art_));
}

void SkinPictureWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, SkinPicture(art_, size(), devicePixelRatioF()));
}

void SkinPictureWidget::mousePressEvent(QMouseEvent* event)
{
    if (onPress) {
        onPress(event, mapToParent(event->position().toPoint()));
    }
}

void SkinPictureWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (onMove) {
        onMove(event, mapToParent(event->position().toPoint()));
    }
}

PictureButton::PictureButton(int index, QString tooltip, QWidget* window) : QWidget(window), index_(index)
{
    setMouseTracking(true);
    setToolTip(tooltip);
    resize(SkinPictureSize(ButtonArt(index, ButtonImage::Normal)));
}

void PictureButton::ShowImage(ButtonImage image)
{
    if (image_ != image) {
        image_ = image;
        update();
    }
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, SkinPicture(ButtonArt(index_, image_), size(), devicePixelRatioF()));
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (onPointer) {
        onPointer(*this, event->position(), event->buttons() != Qt::NoButton);
    }
}

void PictureButton::leaveEvent(QEvent*)
{
    // Leaving is a move to outside the button, as a captured pointer reports it.
    if (onPointer) {
        onPointer(*this, QPointF(-1, -1), false);
    }
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    // The press is the button's own: the release that clicks comes back here.
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
        onClick(*this);
    }
}

LinkLabel::LinkLabel(QWidget* window) : QLabel(window)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont font;
    font.setFamilies(ChineseFontFamilies());
    font.setPointSizeF(9);
    font.setUnderline(true);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(192, 192, 192));
    setPalette(colours);
}

void LinkLabel::SetCaption(const QString& caption)
{
    setText(caption);
    adjustSize();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick) {
        onClick();
    }
}

SearchField::SearchField(QWidget* window) : QLineEdit(window)
{
    setFrame(false);
    setMouseTracking(true);
    QFont font;
    font.setFamilies(ChineseFontFamilies());
    font.setPointSizeF(12);
    font.setBold(true);
    setFont(font);
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (onKeyDown) {
        onKeyDown(enter ? 13 : event->key());
    }
    if (!enter) {
        QLineEdit::keyPressEvent(event);
    }
}

void SearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (onFocus) {
        onFocus();
    }
}

void SearchField::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    if (onMouseMove) {
        onMouseMove();
    }
}

}  // namespace lexora
