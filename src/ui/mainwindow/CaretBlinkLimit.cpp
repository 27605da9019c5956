#include "mainwindow/CaretBlinkLimit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace lexora {

namespace {

constexpr int kBlinkTimeoutMs = 5000;

}  // namespace

CaretBlinkLimit::CaretBlinkLimit(QObject* parent)
    : QObject(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime())
{
    if (flashTime_ <= 0) {
        return;  // the desktop never blinks it
    }
    stop_.setSingleShot(true);
    stop_.setInterval(kBlinkTimeoutMs);
    // A steady caret: a flash time of 0 stops the blink without hiding the caret.
    connect(&stop_, &QTimer::timeout, this, [] { QGuiApplication::styleHints()->setCursorFlashTime(0); });
    QGuiApplication::instance()->installEventFilter(this);
    stop_.start();
}

bool CaretBlinkLimit::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        if (QGuiApplication::styleHints()->cursorFlashTime() != flashTime_) {
            QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
        }
        stop_.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lexora
