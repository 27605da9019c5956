#pragma once
// A real lexora-server on a free loopback port, serving the built dictionary index
// from a temporary release folder and report database.

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include "TemporaryFolder.h"
#include "http/LexoraServer.h"
#include "http/ServiceRouter.h"
#include "index/DictionaryIndex.h"
#include "release/ReleaseFolder.h"
#include "reports/ReportIntake.h"
#include "reports/ReportQueue.h"
#include "reports/ReportStore.h"
#include "speech/Pronouncer.h"

namespace lexora::test {

// The index built by the build (loaded once per test program).
const DictionaryIndex& BuiltDictionary();

using TemporaryFolder = lexora::testing::TemporaryFolder;

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Limits no test reaches unless it means to.
inline constexpr ReportLimits kNoReportLimits{1000000, 100000000, 1000000, 200000};

// Every client of a test comes from 127.0.0.1, and a loaded machine may be slow to send.
inline const ConnectionLimits kNoConnectionLimits{std::chrono::seconds(60), 100000, {}};

struct LiveServerSettings {
    std::string database;  // empty: a SQLite file in the server's temporary folder
    ReportLimits limits = kNoReportLimits;
    size_t reportBuffer = 100000;
    std::vector<std::string> trustedProxies;
    size_t workers = 16;
    ConnectionLimits connections = kNoConnectionLimits;
};

// A client of 127.0.0.1:`port` that sends targets exactly as given (no escaping of its own).
std::unique_ptr<httplib::Client> LoopbackClient(int port);
// A raw connection to 127.0.0.1:`port` from the loopback address `from` (any of 127.0.0.0/8,
// so that a test has clients of several addresses), whose reads and writes give up after
// 30 s; -1 on failure.
int ConnectLoopback(int port, const char* from = "127.0.0.1");
// Sends `request` on `sock` and returns everything the server sends until it closes the
// connection (empty when the request could not be sent); closes `sock`.
std::string ExchangeUntilClosed(int sock, const std::string& request);

inline LiveServerSettings OnStore(std::string database)
{
    LiveServerSettings settings;
    settings.database = std::move(database);
    return settings;
}

class LiveServer {
public:
    explicit LiveServer(LiveServerSettings settings = {});
    ~LiveServer();

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::filesystem::path& ReleaseFolderPath() const { return releaseFolder_; }
    // The store, once every report answered so far has reached it.
    ReportStore& Reports();
    ReportIntake& Intake() { return *intake_; }

    // A client that sends targets exactly as given (no escaping of its own).
    std::unique_ptr<httplib::Client> Client() const;
    // GET of a raw target such as "//cs/ver.txt?&4711"; status -1 when nothing came back.
    httplib::Result Get(const std::string& target) const;

private:
    TemporaryFolder folder_;
    std::filesystem::path releaseFolder_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<ReportQueue> queue_;
    std::unique_ptr<ReportIntake> intake_;
    std::unique_ptr<ReleaseFolder> release_;
    Pronouncer pronouncer_{SpeechEngine::Shared()};
    std::unique_ptr<ServiceRouter> router_;
    LexoraServer server_;
    int port_ = -1;
    std::thread thread_;
};

// The built lexora-server as a child process on a free loopback port, serving the built
// index; what it prints is collected.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments);
    ~ServerProcess();  // SIGKILL if still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    std::unique_ptr<httplib::Client> Client() const;
    // SIGTERM, then waits for the exit; its exit code (128 + signal if it was killed).
    int Terminate();
    // Everything it printed so far (complete once it exited).
    std::string Output() const;

private:
    pid_t pid_ = -1;
    int port_ = -1;
    int status_ = -1;
    mutable std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

// The number after "name: " in a status text (cs/status), or -1.
long long StatusValue(const std::string& status, const std::string& name);

// The arguments that make lexora-server serve the built index on a free port.
std::vector<std::string> ServerArguments(const std::string& database, const std::vector<std::string>& more = {});

}  // namespace lexora::test
