#include "mainwindow/HiddenViewRest.h"

#include "DesktopBackends.h"
#include "mainwindow/WebBrowserView.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lexora {

namespace {

// Long enough for the engine to have let go of the page.
constexpr int kTrimDelayMs = 2000;
// A page rests this long after the window hid or its last load ended, so that a
// navigation that follows at once (after a wake) has begun by then.
constexpr int kRestDelayMs = 1000;

}  // namespace

HiddenViewRest::HiddenViewRest(QWidget* window, ServicePage* page, std::function<bool()> keepAwake)
    : QObject(window), window_(window), page_(page), keepAwake_(std::move(keepAwake))
{
    window->installEventFilter(this);
    // A navigation (the online monitor's reload, a replayed word) wakes a discarded
    // page: it rests again once loaded, unless the window came back meanwhile.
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
    QTimer::singleShot(kRestDelayMs, this, [this] { Rest(); });
}

void HiddenViewRest::Rest()
{
    // A page still loading or waking rests when that load ends.
    if (window_->isVisible() || page_->isVisible() || page_->isLoading() || page_->IsWaking() ||
        page_->lifecycleState() == QWebEnginePage::LifecycleState::Discarded || (keepAwake_ && keepAwake_())) {
        return;
    }
    page_->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    TrimLater();
}

void HiddenViewRest::TrimLater()
{
    // Both pages rest at about the same time: one timer of the window's serves them,
    // and each rest only restarts it.
    static constexpr char kTimerName[] = "lexora-hidden-trim";
    auto* trim = window_->findChild<QTimer*>(QLatin1String(kTimerName), Qt::FindDirectChildrenOnly);
    if (trim == nullptr) {
        trim = new QTimer(window_);
        trim->setObjectName(QLatin1String(kTimerName));
        trim->setSingleShot(true);
        connect(trim, &QTimer::timeout, window_, [window = window_] {
            // What the hidden window and the discarded pages freed goes back to the
            // system, and the code they ran need not stay mapped.
            if (!window->isVisible()) {
                ReleaseIdleMemory();
            }
        });
    }
    trim->start(kTrimDelayMs);
}

}  // namespace lexora
