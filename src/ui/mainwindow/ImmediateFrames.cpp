#include "mainwindow/ImmediateFrames.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimerEvent>
#include <QWebEngineView>

namespace lexora {

namespace {

// QQuickWidget's batching delay (QQuickWidget::triggerUpdate).
constexpr int kQtBatchingMs = 5;

class ImmediateFrames final : public QObject {
public:
    explicit ImmediateFrames(QWebEngineView* view) : QObject(view), view_(view)
    {
        // The item that takes the frames is replaced with the engine's view of the
        // page (another renderer process, a crash), so it is recognised by its window.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    // Sees every object's queued calls, the engine's own items among them. The browser
    // engine's library is built without run-time type information, which the undefined-
    // behaviour sanitizer's dynamic type check needs to follow a call or cast on such an
    // object: here the type is told by Qt's own item flag instead, outside that check.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall || flushPending_ || !watched->isQuickItemType()) {
            return false;
        }
        const auto* item = static_cast<QQuickItem*>(watched);
        QQuickWidget* host = Host();
        if (host != nullptr && item->window() == host->quickWindow()) {
            // After the queued call has run, and with whatever else is queued now.
            flushPending_ = true;
            QMetaObject::invokeMethod(
                this, [this, widget = QPointer<QQuickWidget>(host)] { Flush(widget); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QQuickWidget* Host() const { return view_->findChild<QQuickWidget*>(QString(), Qt::FindDirectChildrenOnly); }

    // Runs the widget's pending batching timer now: it stops the timer and renders.
    void Flush(const QPointer<QQuickWidget>& widget)
    {
        flushPending_ = false;
        auto* dispatcher = QAbstractEventDispatcher::instance();
        if (!widget || dispatcher == nullptr) {
            return;
        }
        for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(widget)) {
            if (timer.interval == kQtBatchingMs && timer.timerType == Qt::PreciseTimer) {
                QTimerEvent due(timer.timerId);
                QCoreApplication::sendEvent(widget, &due);
                return;
            }
        }
    }

    QWebEngineView* view_;
    bool flushPending_ = false;
};

}  // namespace

void PresentFramesAtOnce(QWebEngineView* view)
{
    new ImmediateFrames(view);
}

}  // namespace lexora
