/*
 * Runs the child on POSIX with posix_spawn, its standard input and output mapped onto two pipes
 * whose parent ends are kept in Parts. On any failure the constructor leaves pid and both
 * descriptors at -1, which Started, ReadOutput and WriteLine check before use. The destructor
 * kills and reaps a child that still runs, then closes the parent's ends.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace lexora::testing {

struct ChildProcess::Parts {
    pid_t pid = -1;
    int input = -1;   // write end of its standard input
    int output = -1;  // read end of its standard output
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : parts_(std::make_unique<Parts>())
{
    ::signal(SIGPIPE, SIG_IGN);  // a write to an ended child fails instead of ending the test
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the adddup2 copies are made without
    // that flag, so only standard input and output reach the child.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // argv[0] is the program path itself, and posix_spawn, unlike posix_spawnp, runs that path
    // without searching PATH.
    std::vector<std::string> copy{program.string()};
    copy.insert(copy.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copy) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&parts_->pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        parts_->pid = -1;
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    parts_->input = in[1];
    parts_->output = out[0];
}

ChildProcess::~ChildProcess()
{
    // Ended as by a crash: it gets no chance to notice its input closing first.
    if (parts_->pid > 0) {
        ::kill(parts_->pid, SIGKILL);
        int status = 0;
        while (::waitpid(parts_->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseInput();
    if (parts_->output >= 0) ::close(parts_->output);
}

bool ChildProcess::Started() const
{
    return parts_->pid > 0;
}

std::size_t ChildProcess::ReadOutput(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = parts_->output < 0 ? 0 : ::read(parts_->output, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

bool ChildProcess::WriteLine(std::string_view line)
{
    const std::string text = std::string(line) + "\n";
    return parts_->input >= 0 && ::write(parts_->input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::CloseInput()
{
    if (parts_->input >= 0) {
        ::close(parts_->input);
        parts_->input = -1;
    }
}

}  // namespace lexora::testing
