/*
 * Adapts QTimer to the program's Timer interface. CreateTimer returns an owned QtTimer around a
 * parentless heap QTimer. The QTimer is set to precise timing, the given interval and single-shot
 * or repeating mode, and its timeout calls the stored handler. The timer starts stopped until
 * SetEnabled(true).
 */
#include "time/QtTimerFactory.h"

#include <QTimer>

namespace lexora {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, TimerMode mode, std::function<void()> handler)
        : timer_(new QTimer), handler_(std::move(handler))
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(interval);
        timer_->setSingleShot(mode == TimerMode::SingleShot);  // Qt stops it before timeout()
        // Using timer_ as the context object ties the connection's lifetime to the QTimer rather
        // than to this wrapper.
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { handler_(); });
    }

    // A handler may destroy its own timer, so the QTimer goes later, from the event loop.
    ~QtTimer() override
    {
        timer_->stop();
        // Disconnecting first means nothing calls back into this destroyed wrapper before the
        // QTimer is finally deleted.
        timer_->disconnect();
        timer_->deleteLater();
    }

    void SetEnabled(bool enabled) override
    {
        // start() on a running QTimer restarts its interval, so a timer that is already enabled is
        // left running as it is.
        if (enabled && !timer_->isActive()) {
            timer_->start();
        } else if (!enabled) {
            timer_->stop();
        }
    }
    bool IsEnabled() const override { return timer_->isActive(); }
    void SetInterval(std::chrono::milliseconds interval) override { timer_->setInterval(interval); }
    std::chrono::milliseconds Interval() const override { return timer_->intervalAsDuration(); }

private:
    QTimer* timer_;
    std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<Timer> QtTimerFactory::CreateTimer(std::chrono::milliseconds interval, TimerMode mode,
                                                   std::function<void()> handler)
{
    return std::make_unique<QtTimer>(interval, mode, std::move(handler));
}

}  // namespace lexora
