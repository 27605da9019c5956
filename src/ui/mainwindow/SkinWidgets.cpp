/*
 * Skinned child widgets that paint cached SVG art or text and pass their input out through
 * `std::function` callbacks set by their owner. When a callback is unset, the event is dropped.
 * The picture widget and the picture button size themselves from their art. The link label lays
 * out each caption once in a small cache and draws its own underline. The search field is a
 * QLineEdit that reports keys, focus and pointer moves, and keeps Enter out of the line edit.
 */
#include "mainwindow/SkinWidgets.h"

#include "base/QtMessageBox.h"
#include "mainwindow/SkinArt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lexora {

namespace {

// Index 3 with a hover image gives "button-3-hover"; any image that is not hover or disabled uses
// "normal".
QString ButtonArt(int index, ButtonImage image)
{
    const char* state = image == ButtonImage::Hover      ? "hover"
                        : image == ButtonImage::Disabled ? "disabled"
                                                         : "normal";
    return QStringLiteral("button-%1-%2").arg(index).arg(QLatin1String(state));
}

}  // namespace

// A click is a left-button release inside the widget, so releasing outside cancels it.
bool IsClickRelease(const QWidget& widget, const QMouseEvent& release)
{
    return release.button() == Qt::LeftButton && widget.rect().contains(release.position().toPoint());
}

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
        // The parent is the window, so the callback receives window coordinates.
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
    // The button takes the size of its normal art; the other states are drawn at that same size.
    resize(SkinPictureSize(ButtonArt(index, ButtonImage::Normal)));
}

void PictureButton::ShowImage(ButtonImage image)
{
    // Only a real change of image repaints the button.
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
        // "Held" means any mouse button is down during the move.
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
    if (IsClickRelease(*this, *event) && onClick) {
        onClick(*this);
    }
}

LinkLabel::LinkLabel(QWidget* window) : QWidget(window)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont font;
    font.setFamilies(ChineseFontFamilies());
    font.setPointSizeF(9);
    setFont(font);
}

// Layouts are cached per caption text. When 32 are held, the cache is cleared completely before
// the new entry is added.
const LinkLabel::Layout& LinkLabel::LayoutOf(const QString& caption)
{
    if (const auto found = layouts_.constFind(caption); found != layouts_.constEnd()) {
        return *found;
    }
    // A service may send any number of lines; a bounded cache is enough for a
    // rotation through a few.
    constexpr qsizetype kMostCaptions = 32;
    if (layouts_.size() >= kMostCaptions) {
        layouts_.clear();
    }
    Layout layout;
    layout.text.setText(caption);
    layout.text.setTextFormat(Qt::PlainText);
    layout.text.setPerformanceHint(QStaticText::AggressiveCaching);
    // The static text is prepared for the label's font, with no transform, so painting can reuse
    // that layout.
    layout.text.prepare(QTransform(), font());
    // The size a plain text label takes for this caption: one line, tabs expanded.
    layout.size = fontMetrics()
                      .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs,
                                    caption)
                      .size();
    // The reference points into the hash just filled.
    return *layouts_.insert(caption, std::move(layout));
}

void LinkLabel::SetCaption(const QString& caption)
{
    // The same caption again (a one-line advert list): nothing to lay out or paint.
    if (caption == caption_ && !layouts_.isEmpty()) {
        return;
    }
    caption_ = caption;
    setAccessibleName(caption);
    // The label's size feeds `ReSize`, which measures it but only moves it.
    resize(LayoutOf(caption).size);
    update();
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    const Layout& layout = LayoutOf(caption_);
    const QColor colour(192, 192, 192);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour);
    const QFontMetricsF metrics(font());
    // The text is centred vertically in the label's height.
    const qreal top = (height() - metrics.height()) / 2;
    painter.drawStaticText(QPointF(0, top), layout.text);
    // The link's underline, drawn here: a static text underlines only the runs of
    // its first font, not those of the fallback fonts Chinese text needs.
    const qreal thickness = std::max<qreal>(1, std::round(metrics.lineWidth()));
    // The underline sits at the baseline plus the font's underline offset, rounded to a whole
    // pixel, and is at least one pixel thick.
    const qreal underline = std::round(top + metrics.ascent() + metrics.underlinePos());
    painter.fillRect(QRectF(0, underline, layout.text.size().width(), thickness), colour);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (IsClickRelease(*this, *event) && onClick) {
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
    // Return and keypad Enter are both reported as 13, and neither reaches QLineEdit, so its own
    // Return handling never runs.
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
    // The base handler runs first, so the field already has focus when the callback fires.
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
