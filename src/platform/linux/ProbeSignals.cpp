/*
 * Turns SIGUSR1 and SIGUSR2 into bytes on a non-blocking pipe. The handler writes kProbeHide for
 * SIGUSR1 and kProbeShow otherwise, and Take drains the bytes that wait.
 */
#include "linux/ProbeSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lexora {
namespace {

volatile sig_atomic_t gProbeWriteFd = -1;

extern "C" void OnProbeSignal(int number)
{
    // errno is saved and restored so that the interrupted code never sees write's result.
    const int savedErrno = errno;
    const char code = number == SIGUSR1 ? kProbeHide : kProbeShow;
    [[maybe_unused]] const ssize_t written = ::write(gProbeWriteFd, &code, 1);
    errno = savedErrno;
}

}  // namespace

std::unique_ptr<ProbeSignals> ProbeSignals::Install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return nullptr;
    }
    // The write end is stored before the handlers are installed, so any signal finds it ready.
    gProbeWriteFd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnProbeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
    ::sigaction(SIGUSR2, &action, nullptr);
    return std::unique_ptr<ProbeSignals>(new ProbeSignals(fds[0]));
}

std::string ProbeSignals::Take()
{
    std::string codes;
    char buffer[64];
    // Reads until the empty non-blocking pipe returns an error or end of data. EINTR retries.
    for (;;) {
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        if (got > 0) {
            codes.append(buffer, static_cast<std::size_t>(got));
        } else if (!(got < 0 && errno == EINTR)) {
            return codes;
        }
    }
}

}  // namespace lexora
