/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a non-blocking pipe that is set up once per
 * process. TakeRequests drains the pipe and reports whether any signal came, so the quit happens
 * outside the handler.
 */
#include "linux/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace lexora {
namespace {

volatile sig_atomic_t gWriteFd = -1;

extern "C" void OnQuitSignal(int signalNumber)
{
    const int savedErrno = errno;
    // TakeRequests never looks at the byte's value; only its presence counts.
    const char byte = static_cast<char>(signalNumber);
    // A full pipe already holds a request: dropping this byte loses nothing.
    [[maybe_unused]] const ssize_t ignored = ::write(gWriteFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

QuitSignals* QuitSignals::Install()
{
    // The static local makes every Install call return the same object. A pipe that fails leaves
    // nullptr for every later call.
    static QuitSignals* installed = []() -> QuitSignals* {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            return nullptr;
        }
        gWriteFd = fds[1];
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            ::sigaction(signalNumber, &action, nullptr);
        }
        return new QuitSignals(fds[0]);
    }();
    return installed;
}

bool QuitSignals::TakeRequests()
{
    bool any = false;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An empty pipe (EAGAIN) or the end of data ends the drain.
        return any;
    }
}

}  // namespace lexora
