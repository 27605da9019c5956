#pragma once
// A real lexora-server on a free loopback port, serving the built dictionary index
// from a temporary release folder and report database.

#include <httplib.h>

#include <filesystem>
#include <memory>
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

struct LiveServerSettings {
    std::string database;  // empty: a SQLite file in the server's temporary folder
    ReportLimits limits = kNoReportLimits;
    size_t reportBuffer = 100000;
};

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
    LexoraServer server_{16};
    int port_ = -1;
    std::thread thread_;
};

}  // namespace lexora::test
