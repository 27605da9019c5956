#include "lifecycle/QuitSignalNotifier.h"

#include "linux/QuitSignals.h"

#include <QSocketNotifier>

namespace lexora {

QuitSignalNotifier::QuitSignalNotifier(QObject* parent) : QObject(parent), signals_(QuitSignals::Install())
{
    if (signals_ == nullptr) {
        return;
    }
    notifier_ = new QSocketNotifier(signals_->ReadDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (signals_->TakeRequests()) {
            emit quitRequested();
        }
    });
}

}  // namespace lexora
