#pragma once
// SIGTERM, SIGINT and SIGHUP as a request to quit. The handler only writes one
// byte to a pipe (the one thing safe in a signal handler); the user-interface
// thread watches the pipe's read end and runs the shutdown there.

#include "lifecycle/QuitRequests.h"

namespace lexora {

class QuitSignals final : public QuitRequests {
public:
    // Installs the handlers once per process (later calls return the same object).
    // nullptr when the pipe cannot be made; the signals then keep their defaults.
    static QuitSignals* Install();

    // Readable when a quit signal has arrived; non-blocking, closed on exec.
    int ReadDescriptor() const { return readFd_; }
    ReadyHandle Ready() const override { return readFd_; }
    // Empties the pipe; true when at least one signal had arrived.
    bool TakeRequests() override;

private:
    QuitSignals(int readFd) : readFd_(readFd) {}
    int readFd_;
};

}  // namespace lexora
