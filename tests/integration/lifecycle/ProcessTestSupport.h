#pragma once
// Starting test programs as real child processes and reading what they print.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lexora::testing {

struct Child {
    pid_t pid = -1;
    int output = -1;  // read end of its standard output
};

// `environment`: "NAME=value" entries; empty means this process's environment.
// A sanitizer build's options go along either way, so a child is checked as its
// parent is.
inline Child StartChild(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    ::posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name); value != nullptr && !environment.empty()) {
            envCopy.push_back(std::string(name) + "=" + value);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : envCopy) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    Child child;
    if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(),
                      environment.empty() ? environ : envp.data()) != 0) {
        child.pid = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.output = fds[0];
    return child;
}

// One line of the child's output (blocking until it comes or the child closes it).
inline std::string ReadLine(const Child& child)
{
    std::string line;
    char c = 0;
    while (::read(child.output, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// Everything the child prints until it closes its output.
inline std::string ReadAll(const Child& child)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(child.output, buffer, sizeof buffer);
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The exit status, or nullopt when the child still runs after `tries` polls of 10 ms.
inline std::optional<int> WaitForExitPolling(Child& child, int tries)
{
    for (int i = 0; i < tries; ++i) {
        int status = 0;
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
            ::close(child.output);
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(10000);
    }
    return std::nullopt;
}

inline int WaitForExit(Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.output);
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline void Kill(Child& child, int signalNumber = SIGKILL)
{
    ::kill(child.pid, signalNumber);
    WaitForExit(child);
}

// A program's whole output, once it has ended.
inline std::string Run(const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    Child child = StartChild(args, environment);
    std::string output = ReadAll(child);
    WaitForExit(child);
    return output;
}

// Polls `done` every 50 ms; the limit only keeps a broken program from hanging the test.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 60)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) {
            return true;
        }
        ::usleep(50000);
    }
    return done();
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace lexora::testing
