#pragma once
// What each platform's test program provides to the update tables of cases in this
// folder: its own backends of the ports, a real lexora-server, and a running
// program. The Linux tests and the Windows tests each define these once.

#include "service/HttpTransport.h"
#include "updater/SigningKey.h"
#include "updater/UpdaterPorts.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lexora::contract {

std::unique_ptr<HttpTransport> MakeTransport(const HttpLimits& limits);
std::unique_ptr<FileDownloader> MakeDownloader(const DownloadLimits& limits);
std::unique_ptr<SignatureVerifier> MakeVerifier(const SigningPublicKey& key);
std::unique_ptr<ProgramInstaller> MakeInstaller();

// A lexora-server on 127.0.0.1 publishing a signed release; nullopt when this test
// run has none (the tests that need it are skipped then, saying so).
struct ReleaseService {
    std::string baseUrl;                 // ends in "/"
    std::filesystem::path releaseFolder; // the folder it publishes, as this program reaches it
    SigningPublicKey publicKey{};        // the key the release is signed with
};
const std::optional<ReleaseService>& TestReleaseService();

// A program that runs from `program` until the object goes.
class RunningProgram {
public:
    virtual ~RunningProgram() = default;
    virtual bool HasEnded() = 0;
};

// Copies the platform's stand-in program (an executable that waits to be ended) to
// `path` and starts it from there; nullptr when it did not start.
std::unique_ptr<RunningProgram> RunStandInFrom(const std::filesystem::path& path);

}  // namespace lexora::contract
