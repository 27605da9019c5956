// The Linux backends for the shared tables of cases in tests/contract/.

#include "UpdateBackends.h"
#include "UpdaterTestSupport.h"
#include "linux/CurlFileDownloader.h"
#include "linux/CurlHttpTransport.h"
#include "linux/SafeProgramInstaller.h"
#include "linux/SodiumSignatureVerifier.h"

#include <sys/stat.h>

#ifndef LEXORA_STANDIN_PROGRAM
#error "LEXORA_STANDIN_PROGRAM must name the stand-in test program"
#endif
#ifndef LEXORA_TEST_RELEASE
#error "LEXORA_TEST_RELEASE must name the release folder the build signed"
#endif
#ifndef LEXORA_UPDATE_PUBLIC_KEY
#error "LEXORA_UPDATE_PUBLIC_KEY must hold the key the release is signed with"
#endif

namespace lexora::contract {

// Each Make* hands the shared contract cases the Linux implementation behind a port, built with
// the limits or key the case passes in.
std::unique_ptr<HttpTransport> MakeTransport(const HttpLimits& limits)
{
    return std::make_unique<CurlHttpTransport>(limits);
}

std::unique_ptr<FileDownloader> MakeDownloader(const DownloadLimits& limits)
{
    return std::make_unique<CurlFileDownloader>(limits);
}

std::unique_ptr<SignatureVerifier> MakeVerifier(const SigningPublicKey& key)
{
    return std::make_unique<SodiumSignatureVerifier>(key);
}

std::unique_ptr<ProgramInstaller> MakeInstaller() { return std::make_unique<SafeProgramInstaller>(); }

// Function-local statics start the server on the first call and are destroyed in reverse order
// when the program exits, so the server ends before its database folder is removed.
const std::optional<ReleaseService>& TestReleaseService()
{
    // One server for the whole test program, ended when the program ends.
    static const testing::TemporaryFolder databaseFolder;
    // Declared after the folder so that it is destroyed first; the database file lives inside that
    // folder.
    static const testing::ServerProcess server(LEXORA_TEST_RELEASE, databaseFolder.Path() / "reports.sqlite3");
    // The key is parsed from the build's hex text and dereferenced unchecked, so the build must
    // supply a key that parses.
    static const std::optional<ReleaseService> service =
        ReleaseService{server.BaseUrl(), LEXORA_TEST_RELEASE, *ParsePublicKeyHex(LEXORA_UPDATE_PUBLIC_KEY)};
    return service;
}

namespace {

// Adapts a test child process to the RunningProgram port the contract cases expect, and owns that
// child for as long as the case holds it.
class StandIn final : public RunningProgram {
public:
    explicit StandIn(std::unique_ptr<testing::ChildProcess> child) : child_(std::move(child)) {}
    bool HasEnded() override { return child_->HasEnded(); }

private:
    std::unique_ptr<testing::ChildProcess> child_;
};

}  // namespace

std::unique_ptr<RunningProgram> RunStandInFrom(const std::filesystem::path& path)
{
    std::filesystem::copy_file(LEXORA_STANDIN_PROGRAM, path, std::filesystem::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0755);
    // The report sits beside the program, e.g. /x/lexoradict gives /x/lexoradict.started.
    const std::filesystem::path report = path.string() + ".started";
    auto child = std::make_unique<testing::ChildProcess>(
        path.string(), std::map<std::string, std::string>{{"LEXORA_STANDIN_REPORT", report.string()}});
    const bool started = testing::WaitForReport(report).size() == 4;
    std::filesystem::remove(report);
    return started ? std::make_unique<StandIn>(std::move(child)) : nullptr;
}

}  // namespace lexora::contract
