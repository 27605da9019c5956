#include "base/ReadyNotifier.h"

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace lexora {

std::unique_ptr<QObject> WatchReady(ReadyHandle handle, QObject* context, std::function<void()> ready)
{
    if (handle == kNoReadyHandle) {
        return nullptr;
    }
#ifdef Q_OS_WIN
    // An event object: signalled until the backend takes what arrived.
    auto notifier = std::make_unique<QWinEventNotifier>(reinterpret_cast<Qt::HANDLE>(handle));
    QObject::connect(notifier.get(), &QWinEventNotifier::activated, context, std::move(ready));
#else
    // A descriptor: readable until the backend reads what arrived.
    auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, context, std::move(ready));
#endif
    return notifier;
}

}  // namespace lexora
