/*
 * Starts a program fully detached and reports whether its exec succeeded. Launch forks a middle
 * process that starts a new session and forks again, then exits at once. The grandchild resets its
 * signal mask and handlers and execs the program. The parent reaps only the middle process, then
 * reads a close-on-exec pipe: end of file means the exec closed the write end, while four bytes
 * are the errno from a failed exec.
 */
#include "linux/DetachedLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace lexora {

bool DetachedLauncher::Launch(const std::string& programPath)
{
    if (programPath.empty() || ::access(programPath.c_str(), X_OK) != 0) {
        return false;
    }
    // The exec's outcome comes back through a pipe that closes on success.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    char* const arguments[] = {const_cast<char*>(programPath.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the caller may have threads.
        ::close(report[0]);
        ::setsid();
        // The middle process exits right away, so the caller's waitpid returns quickly. Its status
        // is 1 when this second fork failed, which makes Launch return false.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
            ::signal(signal, SIG_DFL);
        }
        ::execve(programPath.c_str(), arguments, environ);
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // The middle process exits almost at once, so this wait is short. Only EINTR is retried.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        // This blocks until the grandchild either execs, which closes its write end and gives 0
        // bytes, or writes its errno and exits. This works only because the parent closed its own
        // write end above.
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // True needs the middle process to have exited with 0 and the pipe to be empty. A nonzero
    // status means the second fork failed; a nonzero got means the exec failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace lexora
