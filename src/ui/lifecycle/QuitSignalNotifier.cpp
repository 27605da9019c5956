#include "lifecycle/QuitSignalNotifier.h"

#include "DesktopBackends.h"
#include "base/ReadyNotifier.h"

namespace lexora {

QuitSignalNotifier::QuitSignalNotifier(QObject* parent) : QObject(parent), requests_(InstallQuitRequests())
{
    if (requests_ == nullptr) {
        return;
    }
    notifier_ = WatchReady(requests_->Ready(), this, [this] {
        if (requests_->TakeRequests()) {
            emit quitRequested();
        }
    });
}

QuitSignalNotifier::~QuitSignalNotifier() = default;

}  // namespace lexora
