#pragma once
// Real parts for the updater's integration tests: temporary folders, child
// processes, a lexora-server process, a raw HTTP peer that misbehaves on purpose.

#include "FilePermissions.h"
#include "LoopbackPeer.h"
#include "TemporaryFolder.h"
#include "updater/UpdaterPorts.h"

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lexora::testing {

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// The numbers the stand-in program writes to LEXORA_STANDIN_REPORT once it runs:
// process id, session id, parent id, argument count (empty if it never came).
std::vector<long> WaitForReport(const std::filesystem::path& report);

// A child process running `program` (no arguments) with the given variables added
// to the environment, as another user when `user` is given (the tests run as root).
// Killed and reaped when the object goes, unless reaped before.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::map<std::string, std::string>& environment = {},
                 std::optional<uid_t> user = std::nullopt);
    ~ChildProcess();
    pid_t Pid() const { return pid_; }
    // Waits for the end; the wait status.
    int Wait();
    bool HasEnded();  // without waiting

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The built lexora-server on a free loopback port.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& releaseFolder, const std::filesystem::path& database);
    ~ServerProcess();
    std::string BaseUrl() const { return baseUrl_; }

private:
    pid_t pid_ = -1;
    std::string baseUrl_;
};

// The misbehaving HTTP peer of the shared tables of cases.
using RawHttpPeer = contract::LoopbackPeer;
using contract::HttpAnswer;
using contract::RefusedPort;
using contract::TargetOf;

}  // namespace lexora::testing
