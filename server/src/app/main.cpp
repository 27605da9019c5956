// lexora-server: the reference web service of Lexora桌面版. See server/README.md.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/ServerOptions.h"
#include "base/ReleaseManifest.h"
#include "base/Version.h"
#include "http/LexoraServer.h"
#include "http/ServiceRouter.h"
#include "index/DictionaryIndex.h"
#include "release/ReleaseFolder.h"
#include "release/ReleaseSigner.h"
#include "reports/ReportIntake.h"
#include "reports/ReportQueue.h"
#include "reports/ReportStore.h"
#include "speech/Pronouncer.h"


using namespace lexora;

namespace {

// Returns 1 so callers can write "return Fail(...)" as their exit status.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "lexora-server: %s\n", message.c_str());
    return 1;
}

// The flush makes each line appear at once; ReportQueue gets this as its logger.
void Log(const std::string& message)
{
    std::fprintf(stderr, "lexora-server: %s\n", message.c_str());
    std::fflush(stderr);
}

// How long a stopping server goes on trying to store the reports it has queued.
constexpr std::chrono::seconds kReportFlushTime{10};

// Sign writes the program's signature, then the manifest, then the manifest's signature, and the
// manifest must exist before it is signed. The default branch is the verify path: both signatures,
// then the manifest against the release folder. The first failure ends the command with status 1.
int RunSigningCommand(const ServerOptions& options)
{
    const std::string program = options.releaseFolder + "/" + kProgramFileName;
    const std::string signature = options.releaseFolder + "/" + kSignatureFileName;
    const std::string manifest = options.releaseFolder + "/" + kManifestFileName;
    const std::string manifestSignature = options.releaseFolder + "/" + kManifestSignatureFileName;
    std::string error;
    switch (options.command) {
    case ServerOptions::Command::CreateKeys:
        if (!CreateSigningKeys(options.secretKey, options.publicKey, error)) return Fail(error);
        std::printf("secret key: %s (keep it private)\npublic key: %s\n", options.secretKey.c_str(),
                    options.publicKey.c_str());
        return 0;
    case ServerOptions::Command::Sign:
        if (!SignFile(options.secretKey, program, signature, error)) return Fail(error);
        if (!WriteReleaseManifest(options.releaseFolder, manifest, error)) return Fail(error);
        if (!SignFile(options.secretKey, manifest, manifestSignature, error)) return Fail(error);
        std::printf("signed %s → %s\nsigned %s → %s\n", program.c_str(), signature.c_str(), manifest.c_str(),
                    manifestSignature.c_str());
        return 0;
    default:
        if (!VerifyFile(options.publicKey, program, signature, error)) return Fail(error);
        if (!VerifyFile(options.publicKey, manifest, manifestSignature, error)) return Fail(error);
        if (!ManifestMatchesRelease(options.releaseFolder, manifest, error)) return Fail(error);
        std::printf("signatures of %s and %s are valid\n", program.c_str(), manifest.c_str());
        return 0;
    }
}

int Serve(const ServerOptions& options)
{
    // SIGINT and SIGTERM are taken by one thread that stops the server cleanly.
    sigset_t stopSignals;
    // Blocking INT and TERM before any thread starts means every thread inherits the mask, so only
    // the stopper's sigwait receives them.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a client that has gone returns an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const std::string indexPath = options.dataFolder + "/lexora-dict.idx";
    const std::optional<DictionaryIndex> dictionary = DictionaryIndex::Load(indexPath, error);
    if (!dictionary) {
        return Fail(error + " (build it with: cmake --build <build dir> --target lexora_server_data)");
    }
    const auto loaded = std::chrono::steady_clock::now();
    const std::unique_ptr<ReportStore> store = ReportStore::Open(options.database, error);
    if (!store) {
        return Fail(error);
    }
    ReportQueueSettings queueSettings;
    queueSettings.capacity = options.reportBuffer;
    ReportQueue queue(*store, queueSettings, Log);
    ReportIntake reports(queue, options.reportLimits, options.trustedProxies);
    const ReleaseFolder release(options.releaseFolder, VersionText(kMainProgramVersion));
    LexoraServer server(options.threads, options.connections);
    // `bound` carries the port actually bound, which differs from the option when --port 0 asked
    // for a free one.
    ServerOptions bound = options;
    // errno is cleared so a reason is printed only if Bind set one.
    errno = 0;
    bound.port = server.Bind(options.address, options.port);
    if (bound.port < 0) {
        const int reason = errno;
        return Fail("cannot listen on " + options.address + " port " + std::to_string(options.port) +
                    (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
    }
    Pronouncer pronouncer(SpeechEngine::Shared());
    if (!pronouncer.IsAvailable()) {
        std::fprintf(stderr, "lexora-server: %s; result pages have no pronunciation\n",
                     SpeechEngine::Shared().Problem().c_str());
    }
    // The router gets the base URL with the bound port, so links on pages point where the server
    // really listens.
    const ServiceRouter router(*dictionary, reports, release, pronouncer, bound.BaseUrl());
    std::thread stopper([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
    });
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(loaded - started).count();
    std::printf("lexora-server: serving %s (%zu headwords loaded in %lld ms; release folder %s; reports in %s)\n",
                bound.BaseUrl().c_str(), dictionary->EntryCount(), static_cast<long long>(milliseconds),
                release.Folder().c_str(), store->Description().c_str());
    std::fflush(stdout);
    const bool served = server.Run(router);
    // If Run returned without a signal, the stopper is still in sigwait; the blocked SIGTERM stays
    // pending for it, so sigwait returns, it calls Stop once more, and join can finish.
    pthread_kill(stopper.native_handle(), SIGTERM);  // ends the stopper if the server stopped on its own
    stopper.join();
    // Every request has been answered: what they queued goes to the database now.
    const uint64_t notStored = queue.Close(kReportFlushTime);
    const ReportCounts counts = queue.Counts();
    Log("reports: " + std::to_string(counts.stored) + " stored, " + std::to_string(counts.dropped) +
        " dropped, " + std::to_string(reports.Refused()) + " refused, " + std::to_string(notStored) +
        " not stored at exit");
    if (notStored > 0) {
        std::fflush(stdout);
        // _Exit skips the destructors of the queue and store, which could wait on a stuck writer;
        // it also skips stdio flushing, hence the flush first.
        std::_Exit(1);  // the writer may still be inside an unanswering database
    }
    return served ? 0 : Fail("the server stopped with an error");
}

}  // namespace

int main(int argc, char** argv)
{
    std::error_code ignored;
    // On failure canonical gives an empty path, so the folder is "" and the defaults become
    // "/data" and "/release".
    const std::string programFolder = std::filesystem::canonical("/proc/self/exe", ignored).parent_path().string();
    std::string error;
    const std::optional<ServerOptions> options =
        ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), programFolder, error);
    if (!options) {
        // An error is printed with the usage text and exit status 2, the same status the bench
        // tools use for bad arguments.
        std::fprintf(stderr, "lexora-server: %s\n\n%s", error.c_str(), kServerUsage);
        return 2;
    }
    switch (options->command) {
    case ServerOptions::Command::Help:
        std::fputs(kServerUsage, stdout);
        return 0;
    case ServerOptions::Command::Serve:
        return Serve(*options);
    default:
        return RunSigningCommand(*options);
    }
}
