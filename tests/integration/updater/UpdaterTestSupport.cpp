/*
 * Supplies the integration tests with file helpers, a poll for a report file, child processes and
 * a running lexora-server. ChildProcess forks and execs a program with an adjusted environment and
 * caches its wait status, so reaping happens once however many times Wait, HasEnded or the
 * destructor ask. ServerProcess starts the server on port 0 and reads its stdout until the
 * announced address appears.
 */
#include "UpdaterTestSupport.h"


#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef LEXORA_SERVER_PROGRAM
#error "LEXORA_SERVER_PROGRAM must name the built lexora-server"
#endif
#ifndef LEXORA_TEST_INDEX
#error "LEXORA_TEST_INDEX must name the built dictionary index"
#endif

extern char** environ;

namespace lexora::testing {

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// If the report never appears, ReadFile yields an empty string and the result is an empty vector.
std::vector<long> WaitForReport(const std::filesystem::path& report)
{
    // Polls for at most 5 s: only a stand-in that never starts takes that long.
    for (int i = 0; i < 200 && !std::filesystem::exists(report); ++i) ::usleep(25'000);
    std::istringstream fields(ReadFile(report));
    std::vector<long> values;
    long value = 0;
    while (fields >> value) values.push_back(value);
    return values;
}

ChildProcess::ChildProcess(const std::string& program, const std::map<std::string, std::string>& environment,
                           std::optional<uid_t> user)
{
    std::vector<std::string> variables;
    // Inherited variables whose name is a key of `environment` are dropped, so the given value
    // replaces rather than duplicates them.
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (!environment.count(variable.substr(0, variable.find('=')))) variables.push_back(variable);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers point into `variables`, which stays alive until execve copies them.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        // The group is set before the user because, once the uid drops from root, setgid would
        // fail; exit code 126 tells a failed switch from 127, a failed exec.
        if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(126);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
}

int ChildProcess::Wait()
{
    if (!status_) {
        int status = 0;
        // The wait is retried when a signal interrupts it.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Caching matters because a second waitpid on a reaped pid would fail.
        status_ = status;
    }
    return *status_;
}

bool ChildProcess::HasEnded()
{
    if (status_) return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return true;
    }
    return false;
}

ServerProcess::ServerProcess(const std::filesystem::path& releaseFolder, const std::filesystem::path& database)
{
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
    // The server's data folder is the directory that holds the test index.
    const std::string data = std::filesystem::path(LEXORA_TEST_INDEX).parent_path().string();
    const std::string release = releaseFolder.string();
    const std::string db = database.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::execl(LEXORA_SERVER_PROGRAM, LEXORA_SERVER_PROGRAM, "--port", "0", "--data", data.c_str(), "--release",
                release.c_str(), "--database", db.c_str(), "--threads", "8", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    // "lexora-server: serving http://127.0.0.1:PORT/ (...)"
    FILE* lines = ::fdopen(output[0], "r");
    char line[1024];
    // If the server exits before announcing, fgets reaches end of file and baseUrl_ stays empty.
    while (lines && std::fgets(line, sizeof line, lines)) {
        const std::string text(line);
        const std::size_t at = text.find("serving ");
        if (at != std::string::npos) {
            baseUrl_ = text.substr(at + 8, text.find(' ', at + 8) - at - 8);
            break;
        }
    }
    // The rest of its output is not read; a full pipe would stall it, so it goes.
    if (lines) std::fclose(lines);
    if (baseUrl_.empty()) throw std::runtime_error("lexora-server did not start");
}

ServerProcess::~ServerProcess()
{
    // SIGTERM, then a blocking reap so no zombie outlives the test.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace lexora::testing
