// How the server keeps and ends connections: HTTP/1.0 and HEAD on raw sockets, methods
// it does not serve, and a stop (SIGTERM) that answers the request under way.

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

struct Answer {
    std::string head;  // status line and headers
    std::string body;
};

// The answers in `bytes`, each read by its Content-Length (none for a HEAD request: `heads`
// says which answers belong to one); stops at anything that is not an answer.
std::vector<Answer> Answers(const std::string& bytes, const std::vector<bool>& heads = {})
{
    std::vector<Answer> answers;
    size_t at = 0;
    while (bytes.compare(at, 9, "HTTP/1.1 ") == 0) {
        const size_t headEnd = bytes.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) break;
        Answer answer{bytes.substr(at, headEnd + 2 - at), {}};
        const size_t length = answer.head.find("Content-Length: ");
        const bool head = answers.size() < heads.size() && heads[answers.size()];
        const size_t bodyBytes = length == std::string::npos || head ? 0 : std::stoul(answer.head.substr(length + 16));
        answer.body = bytes.substr(headEnd + 4, bodyBytes);
        at = headEnd + 4 + bodyBytes;
        answers.push_back(std::move(answer));
    }
    if (at != bytes.size()) answers.push_back({"unread: " + bytes.substr(at, 80), {}});
    return answers;
}

bool SendAll(int sock, const std::string& bytes)
{
    return send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

TEST(ConnectionHandlingTest, VersionsKeepAliveAndHeadOnOneConnection)
{
    LiveServer server;
    const std::string version = "GET //cs/ver.txt?&1 HTTP/1.0\r\n";
    struct Case {
        std::string name, requests;
        std::vector<bool> heads;
        std::vector<std::string> bodies;  // of the answers, all 200, before the server closes
    };
    const Case cases[] = {
        {"HTTP/1.0 closes after one answer", version + "\r\n" + version + "\r\n", {}, {"0.9.916"}},
        {"HTTP/1.0 keeps alive when asked",
         version + "Connection: Keep-Alive\r\n\r\n" + version + "Connection: keep-alive\r\n\r\n" + version + "\r\n",
         {},
         {"0.9.916", "0.9.916", "0.9.916"}},
        {"HTTP/1.1 until Connection: close",
         "GET /cs/ver.txt HTTP/1.1\r\n\r\nHEAD /cs/ver.txt HTTP/1.1\r\n\r\nGET /cs/ver.txt HTTP/1.1\r\n"
         "Connection: close\r\n\r\nGET /cs/ver.txt HTTP/1.1\r\n\r\n",
         {false, true, false},
         {"0.9.916", "", "0.9.916"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Answer> answers = Answers(ExchangeUntilClosed(ConnectLoopback(server.Port()), c.requests), c.heads);
        ASSERT_EQ(answers.size(), c.bodies.size());
        for (size_t i = 0; i < answers.size(); ++i) {
            SCOPED_TRACE(answers[i].head);
            EXPECT_TRUE(answers[i].head.starts_with("HTTP/1.1 200 OK\r\n"));
            EXPECT_NE(answers[i].head.find("Content-Length: 7\r\n"), std::string::npos);  // also for HEAD
            EXPECT_EQ(answers[i].body, c.bodies[i]);
        }
        const bool keepAlive10 = c.name == "HTTP/1.0 keeps alive when asked";
        EXPECT_EQ(answers.front().head.find("Connection: keep-alive") != std::string::npos, keepAlive10);
        EXPECT_NE(answers.back().head.find("Connection: close"), std::string::npos);
    }
}

TEST(ConnectionHandlingTest, MethodsOtherThanGetAndHeadAreNotAllowedAndTheConnectionStays)
{
    LiveServer server;
    for (const std::string method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        SCOPED_TRACE(method);
        const std::vector<Answer> answers = Answers(ExchangeUntilClosed(
            ConnectLoopback(server.Port()), method + " /cs/ver.txt HTTP/1.1\r\nHost: x\r\n\r\n"
                                                     "GET /cs/ver.txt HTTP/1.1\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_TRUE(answers[0].head.starts_with("HTTP/1.1 405 Method Not Allowed\r\n")) << answers[0].head;
        EXPECT_NE(answers[0].head.find("Allow: GET, HEAD\r\n"), std::string::npos) << answers[0].head;
        EXPECT_EQ(answers[1].body, "0.9.916");
    }
}

// Whether the server closed `sock` within `wait` (after sending nothing more).
bool ClosedBy(int sock, std::chrono::seconds wait)
{
    pollfd fd{sock, POLLIN, 0};
    char c = 0;
    return poll(&fd, 1, static_cast<int>(wait.count() * 1000)) > 0 && recv(sock, &c, 1, 0) == 0;
}

// Waits until the server's kernel has acknowledged every byte sent on `sock`: what was sent
// is then the server's to read, not still on its way.
bool Delivered(int sock)
{
    for (int i = 0; i < 3000; ++i) {
        int unacknowledged = -1;
        if (ioctl(sock, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ConnectionHandlingTest, SigtermClosesIdleConnectionsAndAnswersTheRequestUnderWay)
{
    TemporaryFolder folder;
    ServerProcess server(ServerArguments((folder.Path() / "reports.sqlite3").string(), {"--threads", "2"}));
    // One kept-alive connection, idle after its answer; one in the middle of sending a request.
    const int idle = ConnectLoopback(server.Port());
    ASSERT_TRUE(SendAll(idle, "GET /cs/ver.txt HTTP/1.1\r\n\r\n"));
    char buffer[4096];
    ASSERT_GT(recv(idle, buffer, sizeof buffer, 0), 0);
    const int sending = ConnectLoopback(server.Port());
    ASSERT_TRUE(SendAll(sending, "GET /cs/ver.txt HTTP/1.1\r\n\r\n"));
    ASSERT_GT(recv(sending, buffer, sizeof buffer, 0), 0);  // served: the server has the connection
    ASSERT_TRUE(SendAll(sending, "GET /cs/search.asp?w=apple&hs=X&v=1 HTTP/1.1\r\nHost: x\r\n"));
    ASSERT_TRUE(Delivered(sending));

    ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
    EXPECT_TRUE(ClosedBy(idle, std::chrono::seconds(20))) << "the idle connection was kept open";
    close(idle);
    const std::vector<Answer> answers = Answers(ExchangeUntilClosed(sending, "\r\n"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].head.starts_with("HTTP/1.1 200 OK\r\n")) << answers[0].head;
    EXPECT_NE(answers[0].body.find("apple"), std::string::npos);
    EXPECT_EQ(server.Terminate(), 0) << server.Output();
}

}  // namespace
}  // namespace lexora::test
