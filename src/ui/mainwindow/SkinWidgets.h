#pragma once
// The small widgets the skinned main window is made of.

#include "words/WordPorts.h"

#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStaticText>
#include <QWidget>

#include <functional>

namespace lexora {

// A click ends with the left button released over the widget that took the press:
// dragged off before the release, the press does nothing.
bool IsClickRelease(const QWidget& widget, const QMouseEvent& release);

// A skin picture (title bar pieces). Presses and moves go to the window beneath,
// in the window's coordinates, so the title bar moves and sizes the window.
class SkinPictureWidget final : public QWidget {
public:
    SkinPictureWidget(QString art, QWidget* window);

    QString Art() const { return art_; }
    std::function<void(QMouseEvent*, QPoint windowPos)> onPress;
    std::function<void(QMouseEvent*, QPoint windowPos)> onMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString art_;
};

// A picture button of the button bar: normal, hover and (word buttons) disabled
// pictures, a tooltip, and a click when the press is released over it.
class PictureButton final : public QWidget {
public:
    PictureButton(int index, QString tooltip, QWidget* window);

    int Index() const { return index_; }
    void ShowImage(ButtonImage image);
    ButtonImage Image() const { return image_; }
    // The pointer moved over the button or left it; (x, y) in its own pixels.
    std::function<void(PictureButton&, QPointF pos, bool buttonHeld)> onPointer;
    std::function<void(PictureButton&)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int index_;
    ButtonImage image_ = ButtonImage::Normal;
};

// lblAD and lblSubTitle: plain text (never markup from the service), sized to it,
// with the hand pointer and a click (IsClickRelease). The advert label changes every few seconds
// through the same few captions, so each caption is laid out once and kept.
class LinkLabel final : public QWidget {
public:
    explicit LinkLabel(QWidget* window);
    void SetCaption(const QString& caption);
    QString text() const { return caption_; }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout {
        QStaticText text;
        QSize size;
    };
    const Layout& LayoutOf(const QString& caption);

    QString caption_;
    QHash<QString, Layout> layouts_;
};

// txtKey: the search box.
class SearchField final : public QLineEdit {
public:
    explicit SearchField(QWidget* window);
    std::function<void(int keyCode)> onKeyDown;
    std::function<void()> onFocus;
    std::function<void()> onMouseMove;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace lexora
