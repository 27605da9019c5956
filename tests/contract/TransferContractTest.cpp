// The text fetch and the download of every platform against one table of cases: a
// real lexora-server on 127.0.0.1 publishing a signed release, and a raw peer on
// 127.0.0.1 that misbehaves on purpose.

#include "UpdateBackends.h"
#include "ContractFiles.h"
#include "TemporaryFolder.h"
#include "LoopbackPeer.h"

#include <gtest/gtest.h>


namespace lexora::contract {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Shortened bounds keep the time-out cases quick.
const HttpLimits kTextLimits{1000ms, 3000ms};
// Both time bounds are a second or a few, so the silent-peer and refused cases fail fast. The
// failure table lowers maxBytes on its own copies rather than changing this one.
const DownloadLimits kDownloadLimits{1000ms, std::chrono::seconds(1), 1, 64 * 1024 * 1024};

// Skips the test when the run has no release service, and otherwise declares `service` for the
// rest of the body. It must therefore come first, and the caller supplies the closing semicolon.
#define REQUIRE_RELEASE_SERVICE()                                                              \
    if (!TestReleaseService()) {                                                               \
        GTEST_SKIP() << "no lexora-server for this run (see the test program's set-up)";       \
    }                                                                                          \
    const ReleaseService& service = *TestReleaseService()

// What a text fetch must give.
struct TextCase {
    const char* what;
    std::string url;
    // At most this many body bytes are returned. The table checks a limit below the program's size
    // and one exactly equal to it.
    std::size_t readLimit;
    std::optional<std::string> body;  // nullopt: no answer
};

// Each case goes through the same transport, and the result must equal the expected body exactly,
// or be nullopt when no answer should count.
TEST(TextFetchContract, TheBodyWhateverTheStatusUpToTheLimitAndNothingWithoutAnAnswer)
{
    REQUIRE_RELEASE_SERVICE();
    const std::string program = testing::ReadAll(service.releaseFolder / "lexoradict.exe");
    // The "cut at the limit" case asks for 1000 bytes, so the program must be longer than that for
    // the cut to be tested at all.
    ASSERT_GT(program.size(), 1000u);
    // Answers with its request's target, or as the path asks.
    LoopbackPeer peer([&](const std::string& head) -> std::optional<std::string> {
        const std::string target = TargetOf(head);
        if (target == "/error") return HttpAnswer(500, "Server Error");
        // Redirects to the real service on another port, so the expected body is the published
        // ver.txt rather than anything this peer sends.
        if (target == "/moved") return HttpAnswer(302, "", true, "Location: " + service.baseUrl + "cs/ver.txt\r\n");
        // A redirect into another scheme must not be followed, and the case expects nullopt.
        if (target == "/to-file") return HttpAnswer(302, "", true, "Location: file:///etc/hosts\r\n");
        // Redirects to itself forever, so the transport has to stop on its own and give nullopt.
        if (target == "/loop") return HttpAnswer(302, "", true, "Location: /loop\r\n");
        // Returning nullopt makes the peer send nothing, which is how the "silent service" case
        // waits into the time bound.
        if (target == "/silent") return std::nullopt;
        // Echoes the target as the body, so the encoding cases see the exact address that went
        // out. For example, "hs=WD WC&%41?&7" arrives as "hs=WD%20WC&%41?&7": the blank is
        // encoded, while the existing "%41" and the second "?" are left as written.
        return HttpAnswer(200, target);
    });
    const TextCase cases[] = {
        {"the version file", service.baseUrl + "cs/ver.txt", 64, testing::ReadAll(service.releaseFolder / "ver.txt")},
        {"a large file, cut at the limit", service.baseUrl + "down/lexoradict.exe", 1000, program.substr(0, 1000)},
        {"exactly as long as the limit", service.baseUrl + "down/lexoradict.exe", program.size(), program},
        {"an error page's body", peer.BaseUrl() + "error", 100, "Server Error"},
        {"a redirect to the service", peer.BaseUrl() + "moved", 64, testing::ReadAll(service.releaseFolder / "ver.txt")},
        {"the address as built, a blank encoded", peer.BaseUrl() + "cs/s.asp?a=x&hs=WD WC&%41?&7", 200,
         "/cs/s.asp?a=x&hs=WD%20WC&%41?&7"},
        {"non-ASCII bytes encoded", peer.BaseUrl() + "w=\xB0\xA1", 200, "/w=%B0%A1"},
        {"a redirect to a file", peer.BaseUrl() + "to-file", 64, std::nullopt},
        {"endless redirects", peer.BaseUrl() + "loop", 64, std::nullopt},
        {"a silent service", peer.BaseUrl() + "silent", 64, std::nullopt},
        {"a refused connection", "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", 64, std::nullopt},
        {"another scheme", "ftp://127.0.0.1:1/", 64, std::nullopt},
        {"no address", "not a url", 64, std::nullopt},
    };
    // One transport object serves every case in turn, so later cases also run after earlier
    // failures and time-outs on the same object.
    const std::unique_ptr<HttpTransport> transport = MakeTransport(kTextLimits);
    for (const TextCase& c : cases) {
        // EXPECT rather than ASSERT, so every case runs and each mismatch is reported with its
        // case's name.
        EXPECT_EQ(transport->Get(c.url, c.readLimit), c.body) << c.what;
    }
}

// Collects every progress report. Sink's callback captures `this`, so the Recorded object must
// outlive the download. Returning true lets the transfer go on, whereas the abort case below
// returns false.
struct Recorded {
    std::vector<DownloadProgress> reports;
    FileDownloader::ProgressSink Sink()
    {
        return [this](const DownloadProgress& p) {
            reports.push_back(p);
            return true;
        };
    }
};

TEST(DownloadContract, TheReleasedProgramArrivesWholeWithItsProgressAndItsSignatureHolds)
{
    REQUIRE_RELEASE_SERVICE();
    testing::TemporaryFolder folder;
    const fs::path target = folder.Path() / "_lexoradict.ex_";
    const fs::path signature = folder.Path() / "lexoradict.exe.sig";
    // A file already sits at the target, so the test shows that a complete download replaces it.
    testing::WriteAll(target, "an older download");
    const std::string program = testing::ReadAll(service.releaseFolder / "lexoradict.exe");
    const std::unique_ptr<FileDownloader> downloader = MakeDownloader(kDownloadLimits);
    Recorded recorded;
    ASSERT_TRUE(downloader->DownloadFile(service.baseUrl + "down/lexoradict.exe", target.string(), recorded.Sink()));
    // An empty sink means no progress reports are wanted for the signature.
    ASSERT_TRUE(downloader->DownloadFile(service.baseUrl + "down/lexoradict.exe.sig", signature.string(), {}));
    EXPECT_EQ(testing::ReadAll(target), program);
    // Only the two targets may remain, so any part file written during the transfer must be gone.
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"_lexoradict.ex_", "lexoradict.exe.sig"}))
        << "no temporary file left";
    ASSERT_FALSE(recorded.reports.empty());
    const auto size = static_cast<std::int64_t>(program.size());
    // The service announces the length, so the last report has both the received count and the
    // total equal to the program's size.
    EXPECT_EQ(recorded.reports.back().received, size);
    EXPECT_EQ(recorded.reports.back().total, size);
    for (std::size_t i = 1; i < recorded.reports.size(); ++i) {
        EXPECT_GE(recorded.reports[i].received, recorded.reports[i - 1].received) << "progress never goes back";
    }
    const std::unique_ptr<SignatureVerifier> verifier = MakeVerifier(service.publicKey);
    // Reads the downloaded program back through the service's public key with its size as the
    // bound. The result must be the program unchanged.
    EXPECT_EQ(verifier->ReadSigned(target.string(), signature.string(), program.size()), program);
}

TEST(DownloadContract, AsksEveryCacheForAFreshCopyAndWithoutALengthTheTotalStaysUnknown)
{
    std::string head;
    const std::string body = PatternBytes(70'000);
    LoopbackPeer peer([&](const std::string& request) -> std::optional<std::string> {
        // Keeps the request head so that the target and the no-cache headers can be checked after
        // the download.
        head = request;
        // The third argument is false here, unlike the /short answer in the next test, which
        // announces its length. That matches the test's name: this answer gives no length.
        return HttpAnswer(200, body, false);
    });
    testing::TemporaryFolder folder;
    Recorded recorded;
    ASSERT_TRUE(MakeDownloader(kDownloadLimits)->DownloadFile(peer.BaseUrl() + "down/lexoradict.exe",
                                                               (folder.Path() / "t").string(), recorded.Sink()));
    EXPECT_EQ(testing::ReadAll(folder.Path() / "t"), body);
    EXPECT_EQ(TargetOf(head), "/down/lexoradict.exe");
    EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos) << head;
    EXPECT_NE(head.find("Pragma: no-cache"), std::string::npos) << head;
    ASSERT_FALSE(recorded.reports.empty());
    EXPECT_EQ(recorded.reports.back().received, 70'000);
    // With no length announced, every report must carry total 0, not a guess.
    for (const DownloadProgress& report : recorded.reports) EXPECT_EQ(report.total, 0);
}

struct FailedDownloadCase {
    const char* what;
    std::string url;
    DownloadLimits limits;
    // An empty sink means no progress. A sink that returns false must end the download as a
    // failure.
    FileDownloader::ProgressSink progress;
};

TEST(DownloadContract, AnythingButACompleteTransferLeavesTheTargetAsItWas)
{
    REQUIRE_RELEASE_SERVICE();
    const std::string body = PatternBytes(100'000);
    LoopbackPeer peer([&](const std::string& head) -> std::optional<std::string> {
        const std::string target = TargetOf(head);
        if (target == "/missing") return HttpAnswer(404, "<html>not found</html>");
        if (target == "/error") return HttpAnswer(500, "");
        // The whole answer, head included, is cut at 60,000 bytes while it announces 100,000. The
        // connection therefore closes before the body is complete.
        if (target == "/short") return HttpAnswer(200, body).substr(0, 60'000);  // announces 100000
        // An empty answer is the "nothing at all" case, which differs from nullopt, the "silent
        // after the connection" case.
        if (target == "/empty") return std::string();
        if (target == "/to-file") return HttpAnswer(302, "", true, "Location: file:///etc/hosts\r\n");
        if (target == "/silent") return std::nullopt;
        // /big and any other target get the full 100,000-byte answer. The "announced larger than
        // the bound" case meets it with maxBytes of 50,000.
        return HttpAnswer(200, body);
    });
    DownloadLimits small = kDownloadLimits;
    small.maxBytes = 50'000;
    const std::string released = service.baseUrl + "down/lexoradict.exe";
    DownloadLimits smallerThanRelease = kDownloadLimits;
    // One byte below the release's size, so the real release is refused by a single byte.
    smallerThanRelease.maxBytes = static_cast<std::int64_t>(testing::ReadAll(service.releaseFolder / "lexoradict.exe").size()) - 1;
    const FailedDownloadCase cases[] = {
        {"a file the service does not have", service.baseUrl + "down/none.exe", kDownloadLimits, {}},
        {"404 with a body", peer.BaseUrl() + "missing", kDownloadLimits, {}},
        {"500", peer.BaseUrl() + "error", kDownloadLimits, {}},
        {"closed early", peer.BaseUrl() + "short", kDownloadLimits, {}},
        {"nothing at all", peer.BaseUrl() + "empty", kDownloadLimits, {}},
        {"a redirect to a file", peer.BaseUrl() + "to-file", kDownloadLimits, {}},
        {"silent after the connection", peer.BaseUrl() + "silent", kDownloadLimits, {}},
        {"announced larger than the bound", peer.BaseUrl() + "big", small, {}},
        {"the release larger than the bound", released, smallerThanRelease, {}},
        {"aborted by its progress", released, kDownloadLimits, [](const DownloadProgress&) { return false; }},
        {"a refused connection", "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x", kDownloadLimits, {}},
        {"another scheme", "file:///etc/hosts", kDownloadLimits, {}},
    };
    // Each case gets a fresh folder whose target holds "previous". A failure must return false,
    // leave those bytes as they were and add no other file.
    for (const FailedDownloadCase& c : cases) {
        testing::TemporaryFolder folder;
        const fs::path target = folder.Path() / "_lexoradict.ex_";
        testing::WriteAll(target, "previous");
        EXPECT_FALSE(MakeDownloader(c.limits)->DownloadFile(c.url, target.string(), c.progress)) << c.what;
        EXPECT_EQ(testing::ReadAll(target), "previous") << c.what;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"_lexoradict.ex_"}) << c.what;
    }
}

}  // namespace
}  // namespace lexora::contract
