#include "service/ServiceRequests.h"
#include "service/TextFetcher.h"

#include "ServiceStub.h"
#include "SimulatedTime.h"
#include "linux/CurlHttpTransport.h"
#include "linux/IconvAnsiCodec.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <regex>
#include <set>

namespace lexora {
namespace {

using namespace std::chrono_literals;

class RecordingMessageBox final : public MessageBoxPort {
public:
    MessageAnswer Show(const std::string& text, const std::string&, MessageButtons, MessageIcon) override
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(text);
        return MessageAnswer::Ok;
    }
    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return shown_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
};

// A socket on 127.0.0.1 that listens: the kernel accepts connections into its
// backlog, but nobody ever reads the request or answers it.
class SilentListener {
public:
    SilentListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return port_; }
    int Fd() const { return fd_; }

private:
    int fd_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (taken from a closed socket).
int RefusingPort()
{
    const SilentListener listener;
    return listener.Port();
}

// Splits "<path and query>?&<n>" and checks n: plain decimal from 1 to 10000.
std::string WithoutSuffix(const std::string& target)
{
    static const std::regex suffixed(R"((.*)\?&([1-9][0-9]{0,4})$)");
    std::smatch match;
    if (!std::regex_match(target, match, suffixed)) {
        ADD_FAILURE() << "no ?&N suffix on " << target;
        return target;
    }
    const int n = std::stoi(match[2].str());
    EXPECT_LE(n, 10000) << target;
    return match[1].str();
}

// Shortened limits keep the time-out cases quick; the defaults are 3 s and 10 s.
const HttpLimits kTestLimits{1000ms, 3000ms};

class TextFetchTest : public ::testing::Test {
protected:
    testing::ServiceStub service;
    CurlHttpTransport transport{kTestLimits};
    IconvAnsiCodec codec;
    testing::SimulatedTime time;
    RecordingMessageBox messages;
    TextFetcher fetcher{transport, codec, time, messages, TextFetchOptions::MainProgram()};
    TextFetcher updaterFetcher{transport, codec, time, messages, TextFetchOptions::Updater()};
};

TEST_F(TextFetchTest, AppendsTheRandomSuffixAsTheServiceReceivesIt)
{
    std::set<std::string> suffixes;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(fetcher.HttpGetText(service.BaseUrl(), kProbeReadLimit), "ok");
        const std::string target = service.LastTarget();
        EXPECT_EQ(WithoutSuffix(target), "/");
        suffixes.insert(target);
    }
    EXPECT_GT(suffixes.size(), 1u) << "the number is random";

    // Blindly, also after a query that is already there.
    fetcher.HttpGetText(service.BaseUrl() + "cs/x.asp?a=1&v=1.0.25", kReportReadLimit);
    EXPECT_EQ(WithoutSuffix(service.LastTarget()), "/cs/x.asp?a=1&v=1.0.25");
}

TEST_F(TextFetchTest, DecodesTheBodyWhateverTheStatus)
{
    const struct {
        const char* path;
        testing::StubAnswer answer;
        std::string text;
    } cases[] = {
        {"/ascii", {200, "abc", {}}, "abc"},
        {"/gbk", {200, "\xB0\xA1", {}}, "啊"},
        {"/mixed", {200, "word: \xD6\xD0\xCE\xC4\r\n", {}}, "word: 中文\r\n"},
        {"/lone-lead-byte", {200, "abc\xB0", {}}, ""},
        {"/empty", {200, "", {}}, ""},
        {"/missing", {404, "<html>Not Found</html>", {}}, "<html>Not Found</html>"},
        {"/broken", {500, "Server Error", {}}, "Server Error"},
        {"/moved", {302, "", "/ascii"}, "abc"},
        {"/to-file", {302, "", "file:///etc/hostname"}, ""},  // redirects stay on http and https
    };
    for (const auto& c : cases) {
        service.Answer(c.path, c.answer);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(fetcher.HttpGetText(service.BaseUrl() + (c.path + 1), kAdvertReadLimit), c.text) << c.path;
    }
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TextFetchTest, NoAnswerGivesEmptyTextWithinTheTimeOuts)
{
    const SilentListener silent;
    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/",
        "http://lexora-service.invalid/",
        "http://127.0.0.1:" + std::to_string(silent.Port()) + "/",
        "ftp://127.0.0.1:1/",
        "not a url",
    };
    for (const auto& url : cases) {
        EXPECT_EQ(fetcher.HttpGetText(url, kProbeReadLimit), "") << url;
        EXPECT_EQ(updaterFetcher.HttpGetText(url, kVersionReadLimit), "") << url;
    }
    EXPECT_EQ(messages.Count(), 0u);
}

// A service whose answers never end: it announces a gigabyte and sends the same
// bytes over and over until the client drops the connection, then tells how much
// it had sent by then.
class EndlessAnswer {
public:
    explicit EndlessAnswer(std::string pattern) : pattern_(std::move(pattern)) {}
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(listener_.Port()) + "/"; }

    // Answers the next connection; returns once the client has dropped it.
    std::future<std::int64_t> AnswerOnce()
    {
        return std::async(std::launch::async, [this] {
            const int connection = accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n\r\n";
            send(connection, start.data(), start.size(), MSG_NOSIGNAL);
            std::string block;
            while (block.size() < 64 * 1024) block += pattern_;
            std::int64_t sent = 0;
            while (sent < kAnnounced) {
                const ssize_t put = send(connection, block.data(), block.size(), MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += put;
            }
            close(connection);
            return sent;
        });
    }

    static constexpr std::int64_t kAnnounced = std::int64_t{1} << 30;

private:
    std::string pattern_;
    SilentListener listener_;  // answered by AnswerOnce
};

// Each request reads what it needs of a huge answer and drops the rest: the text is
// the first bytes (a character cut in two left out), and the service sees the
// connection go long before its answer is through.
TEST_F(TextFetchTest, AHugeAnswerIsReadOnlyAsFarAsTheRequestNeeds)
{
    // "啊a" is three bytes and each limit is one more than a multiple of three: the
    // last byte read is the first of a "啊" whose second byte was not read.
    EndlessAnswer endless("\xB0\xA1" "a");
    for (const std::size_t limit : {kProbeReadLimit, kAdvertReadLimit}) {
        ASSERT_EQ(limit % 3, 1u);
        std::string expected;
        for (std::size_t i = 0; i < limit / 3; ++i) expected += "啊a";

        std::future<std::int64_t> sent = endless.AnswerOnce();
        EXPECT_EQ(fetcher.HttpGetText(endless.BaseUrl(), limit), expected) << limit;
        EXPECT_LT(sent.get(), EndlessAnswer::kAnnounced) << limit;
    }

    std::future<std::int64_t> sent = endless.AnswerOnce();
    EXPECT_EQ(CheckNewVersion(fetcher, ServiceCatalogue(endless.BaseUrl()), "0.9.916"),
              VersionCheckResult::NoInformation);
    EXPECT_LT(sent.get(), EndlessAnswer::kAnnounced);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(TextFetchTest, UpdaterSendsTheUrlUnchanged)
{
    service.Answer("/cs/ver.txt", {200, "0.9.917", {}});
    EXPECT_EQ(updaterFetcher.HttpGetText(ServiceCatalogue(service.BaseUrl()).UpdaterVersionTextUrl(), kVersionReadLimit), "0.9.917");
    EXPECT_EQ(service.LastTarget(), "/cs/ver.txt");
}

TEST_F(TextFetchTest, ReportsArriveAsBuilt)
{
    const ServiceCatalogue catalogue(service.BaseUrl());
    const struct {
        ReportEvent event;
        std::string identity;
        std::string version;
        std::string target;
    } cases[] = {
        {ReportEvent::Start, "WD-WCAV12345678", "1.0.25", "/cs/sendinfo.asp?a=start&hs=WD-WCAV12345678&v=1.0.25"},
        {ReportEvent::Quit, "", "1.0.25", "/cs/sendinfo.asp?a=quit&hs=&v=1.0.25"},
        {ReportEvent::FirstRun, "S3Z9NB0K", "0.9.916", "/cs/sendinfo.asp?a=fistrun&hs=S3Z9NB0K&v=0.9.916"},
        // A blank cannot stand in a request line: it alone goes out encoded.
        {ReportEvent::Start, "WD WC&%41", "1.0.25", "/cs/sendinfo.asp?a=start&hs=WD%20WC&%41&v=1.0.25"},
    };
    for (const auto& c : cases) {
        SendUsageReport(fetcher, catalogue, c.event, c.identity, c.version);
        EXPECT_EQ(WithoutSuffix(service.LastTarget()), c.target);
    }

    SendUsageReport(updaterFetcher, catalogue, ReportEvent::Update, "", "1.1.916");
    EXPECT_EQ(service.LastTarget(), "/cs/sendinfo.asp?a=update&hs=&v=1.1.916");
}

TEST_F(TextFetchTest, CheckNewVersionComparesTheVersionFileExactly)
{
    const ServiceCatalogue catalogue(service.BaseUrl());
    const struct {
        testing::StubAnswer answer;
        VersionCheckResult result;
    } cases[] = {
        {{200, "0.9.916", {}}, VersionCheckResult::UpToDate},
        {{200, "0.9.917", {}}, VersionCheckResult::NewerVersion},
        {{200, "0.9.915", {}}, VersionCheckResult::UpToDate},  // older: nothing to offer
        {{200, "", {}}, VersionCheckResult::NoInformation},
        // Only a text of the version form is an answer.
        {{200, "0.9.916\r\n", {}}, VersionCheckResult::NoInformation},
        {{200, " 0.9.916", {}}, VersionCheckResult::NoInformation},
        {{404, "<html>Not Found</html>", {}}, VersionCheckResult::NoInformation},
        {{200, "<img src=\"file:///dev/zero\">9.9.9", {}}, VersionCheckResult::NoInformation},
    };
    for (const auto& c : cases) {
        service.Answer("//cs/ver.txt", c.answer);
        EXPECT_EQ(CheckNewVersion(fetcher, catalogue, "0.9.916"), c.result) << c.answer.body;
        EXPECT_EQ(WithoutSuffix(service.LastTarget()), "//cs/ver.txt");
    }

    service.Answer("//cs/ver.txt", {200, "0.9.916", {}});
    EXPECT_EQ(CheckNewVersion(fetcher, catalogue), VersionCheckResult::UpToDate) << "the running version is 0.9.916";

    const ServiceCatalogue unreachable("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/");
    EXPECT_EQ(CheckNewVersion(fetcher, unreachable, "0.9.916"), VersionCheckResult::NoInformation);
}

TEST_F(TextFetchTest, WorkerThreadsFetchAtTheSameTime)
{
    service.Answer("/gbk", {200, "\xB0\xA1\xB0\xA2", {}});
    std::vector<std::future<int>> workers;
    for (int worker = 0; worker < 4; ++worker) {  // within the stub's listen backlog of 5
        workers.push_back(std::async(std::launch::async, [this] {
            int right = 0;
            for (int i = 0; i < 10; ++i) {
                right += fetcher.HttpGetText(service.BaseUrl() + "gbk", kAdvertReadLimit) == "啊阿" ? 1 : 0;
            }
            return right;
        }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), 10);
    }
}

TEST(TextFetchConnectionTest, AThreadsRequestsShareAConnectionUntilTheServiceClosesIt)
{
    // The stub closes every connection after its third request.
    testing::ServiceStub service(3);
    CurlHttpTransport transport(kTestLimits);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(transport.Get(service.BaseUrl(), kProbeReadLimit), "ok") << i;
    }
    const std::vector<int> ports = service.ClientPorts();
    ASSERT_EQ(ports.size(), 7u);
    EXPECT_EQ(std::set<int>(ports.begin(), ports.begin() + 3).size(), 1u);
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 3u);

    // Another thread has a connection of its own.
    std::async(std::launch::async, [&] { EXPECT_EQ(transport.Get(service.BaseUrl(), kProbeReadLimit), "ok"); }).get();
    const std::vector<int> all = service.ClientPorts();
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 4u);
}

}  // namespace
}  // namespace lexora
