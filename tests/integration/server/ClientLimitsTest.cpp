// What one client can make the service spend: memory for a request, workers held by a
// request sent slowly or by many connections, memory held by slow downloads. Real
// servers with few workers on 127.0.0.1; other client addresses are other loopback
// addresses (127.0.0.2).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

using namespace std::chrono_literals;

bool SendAll(int sock, const std::string& bytes)
{
    return send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// True once the server has answered or closed the connection; waits up to `wait` for it.
bool ServerSpokeOrClosed(int sock, std::chrono::milliseconds wait)
{
    pollfd fd{sock, POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(wait.count())) > 0;
}

const std::string kVersionRequest = "GET /cs/ver.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

TEST(ClientLimitsTest, RangeRequestsAreAnsweredWithTheWholeBody)
{
    LiveServer server;
    std::string program = "MZ";
    while (program.size() < 64 * 1024) program += std::to_string(program.size());
    WriteFile(server.ReleaseFolderPath() / "lexoradict.exe", program);
    std::string manyRanges = "bytes=0-";
    while (manyRanges.size() < 6000) manyRanges += ",0-";  // the whole file, 2,000 times
    struct Case {
        std::string name, header, value;
    };
    const Case cases[] = {
        {"many ranges", "Range", manyRanges},
        {"many ranges, lower case", "range", manyRanges},
        {"one range", "Range", "bytes=0-99"},
        {"suffix range", "Range", "bytes=-100"},
        {"range past the end", "RANGE", "bytes=999999999-"},
        {"broken range", "Range", "bytes=a-b"},
        {"other unit", "Range", "lines=1-2"},
    };
    const std::pair<std::string, std::string> targets[] = {{"/down/lexoradict.exe", program},
                                                           {"//cs/ver.txt?&4711", "0.9.916"}};
    for (const auto& [target, whole] : targets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(target + ", " + c.name);
            const auto result = server.Client()->Get(target, {{c.header, c.value}});
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 200);
            EXPECT_FALSE(result->has_header("Content-Range"));
            EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(whole.size()));
            EXPECT_TRUE(result->body == whole) << result->body.size() << " bytes, not the whole body";
        }
    }
}

// Sends the start of a request and then one more header byte every 100 ms, on a new
// connection each time the server closes one, until `stop`. Never sends a whole request.
class Dribbler {
public:
    Dribbler(int port, const std::atomic<bool>& stop)
        : thread_([this, port, &stop] {
              while (!stop) {
                  const int sock = ConnectLoopback(port);
                  bool open = sock >= 0 && SendAll(sock, "GET /cs/ver.txt HTTP/1.1\r\nHost: x\r\nX-Slow: ");
                  while (open && !stop) {
                      open = SendAll(sock, "a") && !ServerSpokeOrClosed(sock, 100ms);
                      ++bytesSent_;
                  }
                  if (!stop) {
                      ++cutOff_;
                  }
                  if (sock >= 0) close(sock);
              }
          })
    {
    }
    ~Dribbler() { thread_.join(); }

    int BytesSent() const { return bytesSent_; }
    int CutOff() const { return cutOff_; }

private:
    std::atomic<int> bytesSent_{0};
    std::atomic<int> cutOff_{0};
    std::thread thread_;
};

// Waits up to `wait` for `condition`.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::seconds wait = 30s)
{
    for (const auto end = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

TEST(ClientLimitsTest, ClientsSendingARequestByteByByteAreCutOffAndOthersAreAnswered)
{
    LiveServerSettings settings;
    settings.workers = 2;
    settings.connections.requestTime = 1s;
    LiveServer server(settings);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Dribbler>> dribblers;
    const struct StopFirst {
        std::atomic<bool>& stop;
        ~StopFirst() { stop = true; }  // before the dribblers are joined
    } stopFirst{stop};
    for (int i = 0; i < 4; ++i) {  // twice the workers, each coming back when cut off
        dribblers.push_back(std::make_unique<Dribbler>(server.Port(), stop));
    }
    ASSERT_TRUE(Eventually([&] {
        return std::all_of(dribblers.begin(), dribblers.end(), [](const auto& d) { return d->BytesSent() >= 3; });
    }));
    // Each byte restarts the read time-out: only a deadline for the whole request frees the workers.
    const auto answer = server.Get("/cs/ver.txt");
    EXPECT_TRUE(answer && answer->status == 200 && answer->body == "0.9.916")
        << "another client was not answered while slow clients held the workers";
    EXPECT_TRUE(Eventually([&] {
        return std::all_of(dribblers.begin(), dribblers.end(), [](const auto& d) { return d->CutOff() >= 1; });
    })) << "a client sending its request slowly was never cut off";
}

// Asks for the version text on `sock` and leaves the connection open; false when the server
// closed it unanswered.
bool AnsweredKeepingOpen(int sock)
{
    std::string answer;
    char buffer[4096];
    ssize_t n = SendAll(sock, "GET /cs/ver.txt HTTP/1.1\r\nHost: x\r\n\r\n") ? 1 : 0;
    while (n > 0 && !answer.ends_with("0.9.916")) {
        if ((n = recv(sock, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
    }
    return answer.starts_with("HTTP/1.1 200 ") && answer.ends_with("0.9.916");
}

TEST(ClientLimitsTest, ConnectionsBeyondTheLimitOfOneAddressAreClosedAndOthersAreAnswered)
{
    LiveServerSettings settings;
    settings.workers = 4;
    settings.connections.perAddress = 2;
    LiveServer server(settings);
    // Many connections from one address, each kept open: without a limit they take every
    // worker, and while they start requests they do not finish, for as long as requests may take.
    std::vector<int> crowd;
    std::vector<bool> answered;
    for (int i = 0; i < 20; ++i) {
        crowd.push_back(ConnectLoopback(server.Port()));
        answered.push_back(AnsweredKeepingOpen(crowd.back()));
    }
    std::vector<bool> expected(crowd.size(), false);
    expected[0] = expected[1] = true;  // the first ones are served as ever
    EXPECT_EQ(answered, expected);
    for (const int sock : crowd) {
        SendAll(sock, "GET /cs/ver.txt HTTP/1.1\r\nHost: x\r\n");  // on those still open
    }
    const std::string other = ExchangeUntilClosed(ConnectLoopback(server.Port(), "127.0.0.2"), kVersionRequest);
    EXPECT_TRUE(other.starts_with("HTTP/1.1 200 ") && other.ends_with("0.9.916")) << other;
    for (const int sock : crowd) close(sock);
}

TEST(ClientLimitsTest, ATrustedProxyIsNotLimitedByTheConnectionsPerAddress)
{
    LiveServerSettings settings;
    settings.workers = 4;
    settings.connections.perAddress = 1;
    settings.connections.unlimitedPeers = {"127.0.0.1"};
    LiveServer server(settings);
    // All clients behind a load balancer come from its address.
    std::vector<int> proxied;
    for (int i = 0; i < 3; ++i) {
        proxied.push_back(ConnectLoopback(server.Port()));
        EXPECT_TRUE(AnsweredKeepingOpen(proxied.back())) << "connection " << i;
    }
    for (const int sock : proxied) close(sock);
}

long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(ClientLimitsTest, SlowDownloadsOfTheReleaseFileShareOneCopyOfIt)
{
    TemporaryFolder folder;
    const std::filesystem::path release = folder.Path() / "release";
    std::filesystem::create_directory(release);
    constexpr size_t kFileBytes = 16 << 20;
    std::string program(kFileBytes, '\0');
    for (size_t i = 0; i < program.size(); i += 4096) program[i] = static_cast<char>(i / 4096);
    WriteFile(release / "lexoradict.exe", program);
    // A file written in the last second is read again for each answer (its time may not show a change yet).
    std::filesystem::last_write_time(release / "lexoradict.exe",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // A process of its own, so that its memory is the server's only.
    ServerProcess server(ServerArguments((folder.Path() / "reports.sqlite3").string(),
                                         {"--release", release.string(), "--connections-per-address", "64"}));
    const auto whole = server.Client()->Get("/down/lexoradict.exe");
    ASSERT_TRUE(whole && whole->body == program);
    const long before = ResidentKilobytes(server.Pid());
    // Readers that take the answer's head and then read no more: each answer stays in the middle
    // of sending a file larger than what the socket buffers take.
    constexpr int kReaders = 12;
    std::vector<int> readers;
    for (int i = 0; i < kReaders; ++i) {
        const int sock = ConnectLoopback(server.Port());
        ASSERT_TRUE(SendAll(sock, "GET /down/lexoradict.exe HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::string head;
        char c = 0;
        while (!head.ends_with("\r\n\r\n") && recv(sock, &c, 1, 0) == 1) head += c;
        ASSERT_TRUE(head.starts_with("HTTP/1.1 200 ")) << head;
        readers.push_back(sock);
    }
    const long during = ResidentKilobytes(server.Pid());
    for (const int sock : readers) close(sock);
    // One copy per answer would be 12 × 16 MB more.
    EXPECT_LT(during - before, static_cast<long>(3 * kFileBytes / 1024))
        << "kB more resident with " << kReaders << " downloads of a 16 MB file under way";
}

}  // namespace
}  // namespace lexora::test
