#include "mainwindow/HiddenViewRest.h"

#include <QEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>

#include <malloc.h>

namespace lexora {

namespace {

// Long enough for the engine to have let go of the page.
constexpr int kTrimDelayMs = 2000;

}  // namespace

HiddenViewRest::HiddenViewRest(QWidget* window, QWebEnginePage* page)
    : QObject(window), window_(window), page_(page)
{
    window->installEventFilter(this);
    // A navigation (the online monitor's reload) wakes a discarded page: it rests
    // again once loaded, unless the window came back meanwhile.
    connect(page, &QWebEnginePage::loadFinished, this, [this] { RestLater(); });
}

bool HiddenViewRest::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Hide) {
            RestLater();
        } else if (event->type() == QEvent::Show && page_->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
            page_->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        }
    }
    return QObject::eventFilter(watched, event);
}

void HiddenViewRest::RestLater()
{
    // After the hide has reached the view: the engine refuses to discard a visible page.
    QTimer::singleShot(0, this, [this] { Rest(); });
}

void HiddenViewRest::Rest()
{
    if (window_->isVisible() || page_->isVisible() ||
        page_->lifecycleState() == QWebEnginePage::LifecycleState::Discarded) {
        return;
    }
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    // What the hidden window and the discarded page freed goes back to the system.
    QTimer::singleShot(kTrimDelayMs, this, [this] {
        if (!window_->isVisible()) {
            malloc_trim(0);
        }
    });
}

}  // namespace lexora
