#pragma once
// Runs a function on the user-interface thread each time a backend's ReadyHandle
// becomes ready: no thread of its own, no polling.

#include "base/ReadyHandle.h"

#include <QObject>

#include <functional>
#include <memory>

namespace lexora {

// The watch lasts as long as the returned object; `context` is the receiver whose
// thread runs `ready` (and whose end stops it). nullptr for kNoReadyHandle.
std::unique_ptr<QObject> WatchReady(ReadyHandle handle, QObject* context, std::function<void()> ready);

}  // namespace lexora
