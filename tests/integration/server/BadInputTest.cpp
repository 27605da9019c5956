// Hostile or broken requests get a 4xx answer, never a crash, and never reach the
// report database or a file path.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "StoreKinds.h"

namespace lexora::test {
namespace {

// Runs once per store kind; folder_ is the temporary folder the fresh store is made in.
class BadInputStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TemporaryFolder folder_;
};

TEST_P(BadInputStoreTest, EveryBadRequestIsRefusedWith4xxAndTheServerKeepsServing)
{
    LiveServer server(OnStore(FreshStore(GetParam(), folder_)));
    // The release file's text, program, must show up in no refused answer's body, so no path trick
    // serves it.
    WriteFile(server.ReleaseFolderPath() / "lexoradict.exe", "program");
    struct Case {
        std::string name;
        std::string target;
    };
    const Case cases[] = {
        {"overlong URL", "/cs/search.asp?w=" + std::string(100000, 'a') + "&hs=X&v=1"},
        {"overlong word", "/cs/search.asp?w=" + std::string(500, 'a') + "&hs=X&v=1"},
        {"broken escape", "/cs/search.asp?w=%ZZ&hs=X&v=1"},
        {"truncated escape", "/cs/search.asp?w=abc%4&hs=X&v=1"},
        {"escape at the end", "/cs/search.asp?w=abc%"},
        {"invalid UTF-8 escaped, no GBK either", "/cs/search.asp?w=%C3%28&hs=X&v=1"},
        {"truncated UTF-8, an odd byte for GBK", "/cs/search.asp?w=%E4%B8%AD%E6%96&hs=X&v=1"},
        {"overlong UTF-8 slash, an odd byte for GBK", "/cs/search.asp?w=%E0%80%AF&hs=X&v=1"},
        {"NUL in word", "/cs/search.asp?w=go%00&hs=X&v=1"},
        {"audio of an overlong word", "/cs/audio.asp?w=" + std::string(500, 'a') + "&v=gb"},
        {"audio with a control character", "/cs/audio.asp?w=wa%0Dter&v=gb"},
        {"audio of invalid UTF-8", "/cs/audio.asp?w=%C3%28&v=us"},
        {"audio of GBK bytes", "/cs/audio.asp?w=%B0%A1&v=us"},
        {"audio in an unknown voice", "/cs/audio.asp?w=water&v=fr"},
        {"audio without a voice", "/cs/audio.asp?w=water"},
        {"audio in a voice of other case", "/cs/audio.asp?w=water&v=GB"},
        {"audio of an unknown word", "/cs/audio.asp?w=qzxvbnm&v=gb"},
        {"audio of no word", "/cs/audio.asp?w=&v=gb"},
        {"audio with a broken escape", "/cs/audio.asp?w=wat%ZZ&v=gb"},
        {"report without event", "/cs/sendinfo.asp?hs=X&v=1"},
        {"report with odd event", "/cs/sendinfo.asp?a=st%27art&hs=X&v=1"},
        {"report with invalid UTF-8", "/cs/sendinfo.asp?a=start&hs=%FF%FE&v=1"},
        {"report with overlong identity", "/cs/sendinfo.asp?a=start&hs=" + std::string(300, 'h') + "&v=1"},
        {"report with control character", "/cs/sendinfo.asp?a=start&hs=a%0Ab&v=1"},
        {"report with NUL (PostgreSQL text cannot hold it)", "/cs/sendinfo.asp?a=start&hs=a%00b&v=1"},
        {"report with tab (a COPY field separator)", "/cs/sendinfo.asp?a=start&hs=a%09b&v=1"},
        {"report with SQL in the event", "/cs/sendinfo.asp?a=start';DROP%20TABLE%20usage_reports;--&hs=X&v=1"},
        {"report with overlong version", "/cs/sendinfo.asp?a=start&hs=X&v=" + std::string(33, '9')},
        {"dot-dot out of the release folder", "/down/../../../etc/passwd"},
        {"dot-dot inside the release folder", "/down/../down/lexoradict.exe"},
        {"escaped dot-dot", "/down/%2e%2e/%2e%2e/etc/passwd"},
        {"absolute path", "/etc/passwd"},
        {"absolute path in the release folder", "/down//etc/passwd"},
        {"absolute-form target", "http://127.0.0.1/cs/ver.txt"},
        {"other release file", "/down/ver.txt"},
        {"unknown address", "/cs/admin.asp"},
        {"address in other case", "/CS/VER.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = server.Get(c.target);
        ASSERT_TRUE(result) << "no answer";
        EXPECT_GE(result->status, 400);
        EXPECT_LT(result->status, 500);
        EXPECT_EQ(result->body.find("program"), std::string::npos);
    }
    // None of the report requests was stored, and a plain search still answers 200 after all of
    // them.
    EXPECT_TRUE(server.Reports().All().empty());
    EXPECT_EQ(server.Get("/cs/search.asp?w=go&hs=X&v=1")->status, 200);
}

LEXORA_BOTH_STORES(BadInputStoreTest);

// Queries of every odd kind get a 4xx answer or the not-found page, and never reach
// the spelling dictionaries unless they are one plausible word.
TEST(BadInputTest, OddSearchQueriesGetA4xxOrTheNotFoundPage)
{
    LiveServer server;
    // Refused means a 4xx status, Page only a 200, NotFound a 200 with the not-found mark and no
    // entry mark.
    enum class Answer { Refused, NotFound, Page };
    struct Case {
        std::string name;
        std::string word;  // as sent after "w="
        Answer answer;
    };
    std::string overlongChinese;
    // Forty copies of one three-byte escape: 40 characters, 120 bytes, which the case expects
    // refused as overlong.
    for (int i = 0; i < 40; ++i) overlongChinese += "%E8%8B%B9";
    const Case cases[] = {
        {"a word of 10,000 letters", std::string(10000, 'a'), Answer::Refused},
        {"an overlong Chinese query", overlongChinese, Answer::Refused},
        {"a lone high surrogate", "%ED%A0%80", Answer::Refused},
        {"a lone low surrogate", "ab%ED%B0%80", Answer::Refused},
        {"a surrogate pair in UTF-8's form: even, so it is read as GBK", "%ED%A0%BD%ED%B8%80", Answer::Page},
        {"invalid UTF-8 and no GBK", "%FF%FE", Answer::Refused},
        {"a GBK lead byte alone", "apple%C6", Answer::Refused},
        {"Latin and Cyrillic mixed", "%D0%B0pple", Answer::NotFound},
        {"Latin and Greek mixed", "w%CE%BFrd", Answer::NotFound},
        {"a private-use character", "%EE%80%80", Answer::NotFound},
        {"a private-use character of plane 15", "%F3%B0%80%80", Answer::NotFound},
        {"an unassigned code point", "%CD%B8", Answer::NotFound},
        {"a noncharacter", "%EF%BF%BF", Answer::NotFound},
        {"only punctuation", "%21%3F%2E%2C%3B", Answer::NotFound},
        {"only Chinese punctuation", "%EF%BC%8C%E3%80%82%EF%BC%81", Answer::NotFound},
        {"only blanks", "%20%20%20", Answer::NotFound},
        {"a word of 100 letters, the most allowed", std::string(100, 'q'), Answer::NotFound},
        {"30 letters of nonsense", "qwrtpsdfghjklzxcvbnmqwrtpsdfgh", Answer::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The word goes in as written, so each escape reaches the server's decoding untouched.
        const auto result = server.Get("/cs/search.asp?w=" + c.word + "&hs=X&v=1");
        ASSERT_TRUE(result) << "no answer";
        if (c.answer == Answer::Refused) {
            EXPECT_GE(result->status, 400);
            EXPECT_LT(result->status, 500);
        } else if (c.answer == Answer::Page) {
            EXPECT_EQ(result->status, 200);
        } else {
            EXPECT_EQ(result->status, 200);
            EXPECT_NE(result->body.find("没有找到相关"), std::string::npos);
            EXPECT_EQ(result->body.find("<div class=content>"), std::string::npos);
        }
    }
    // After every odd query the server still answers a plain search.
    EXPECT_EQ(server.Get("/cs/search.asp?w=go&hs=X&v=1")->status, 200);
}

// Sends `head`, `fillerBytes` bytes of `filler` repeated, then `tail` on one connection; returns the
// status line of the answer, or empty text.
std::string RawExchange(int port, const std::string& head, const std::string& filler, size_t fillerBytes,
                        const std::string& tail)
{
    // On a failed connect the empty answer fails the test's comparison.
    const int sock = ConnectLoopback(port);
    if (sock < 0) {
        return {};
    }
    // The sender runs on a thread of its own: the server answers after reading only part of the 64
    // MB and stops reading, so a send blocked on a full socket must not keep this thread from
    // reading that answer.
    std::thread sender([&] {
        const auto sendAll = [sock](const std::string& bytes) {
            // MSG_NOSIGNAL makes a send after the server has closed fail with an error instead of
            // raising SIGPIPE and ending the test program.
            return send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        };
        bool ok = sendAll(head);
        // A block of at least 1 MiB of whole fillers: 1048576 bytes of one letter, or 1039 header
        // lines of 1010 bytes, 1049390 bytes.
        const std::string block = [&] {
            std::string repeated;
            while (repeated.size() < 1 << 20) repeated += filler;
            return repeated;
        }();
        // Whole blocks are sent until fillerBytes is reached, so up to one block more may go out:
        // 64 blocks in every case here. A failed send ends the loop and skips the tail.
        for (size_t sent = 0; ok && sent < fillerBytes; sent += block.size()) {
            ok = sendAll(block);
        }
        ok = ok && sendAll(tail);
    });
    std::string answer;
    char buffer[4096];
    // Only the status line is needed: reading stops at the first CRLF, or when the server closes
    // or fails.
    while (answer.find("\r\n") == std::string::npos) {
        const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    // shutdown first wakes a sender still blocked in send, so join returns; close comes after
    // join, so the thread never writes to a closed or reused descriptor.
    shutdown(sock, SHUT_RDWR);
    sender.join();
    close(sock);
    // Without a CRLF, find gives npos and the whole, possibly empty, answer is returned.
    return answer.substr(0, answer.find("\r\n"));
}

// On Linux ru_maxrss is this process's peak resident size in kilobytes; a peak never falls, so the
// test can only compare its growth.
long PeakMemoryKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(BadInputTest, HugeRequestLinesAndHeadersAreRefusedWithoutBeingKeptInMemory)
{
    LiveServer server;  // in this process: its memory is ours
    // 64 << 20 is 67108864 bytes, sent as filler in each of the three cases.
    constexpr size_t kHuge = 64 << 20;
    struct Case {
        std::string name, head, filler, tail, status;
    };
    const Case cases[] = {
        {"request line", "GET /cs/search.asp?w=", "a", " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
        {"one header", "GET / HTTP/1.1\r\nX-Long: ", "b", "\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"many headers", "GET / HTTP/1.1\r\n", "X-Many: " + std::string(1000, 'c') + "\r\n", "\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    const long before = PeakMemoryKilobytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawExchange(server.Port(), c.head, c.filler, kHuge, c.tail), c.status);
    }
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer keeps freed blocks a while: its peak says nothing here
    // 32 << 10 kB is 32 MiB, half of one case's filler, so a server that kept any whole request
    // line or header in memory would pass the limit.
    EXPECT_LT(PeakMemoryKilobytes() - before, 32 << 10) << "kB more at the peak after sending 64 MB three times";
#endif
    // After the three refusals the server still serves.
    EXPECT_EQ(server.Get("/cs/ver.txt")->status, 200);
}

// Everything the server sends for `request` until it closes the connection.
std::string AnswerUntilClosed(int port, const std::string& request)
{
    return ExchangeUntilClosed(ConnectLoopback(port), request);
}

TEST(BadInputTest, RequestTheParserRefusesGetsOneAnswerAndTheConnectionCloses)
{
    using namespace std::string_literals;
    LiveServer server;
    // The lines after a refused request line are not taken for requests of their own.
    const std::string requests[] = {
        "HELLO\r\nfoo\r\nbar\r\n\r\n",
        "BREW /cs/ver.txt HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n",
        "GET /cs/ver.txt\0 HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n"s,
        "GET /cs/ver.txt HTTP/1.1\r\nX-Long: " + std::string(20000, 'x') + "\r\nHost: x\r\n\r\n",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 40));
        // AnswerUntilClosed reads until the server closes, so an answer to a later line would show
        // up here.
        const std::string answer = AnswerUntilClosed(server.Port(), request);
        // Searching from 1 skips the first answer's own status line, so any later HTTP/1.1 means a
        // second answer was sent.
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 ")) << answer;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
    }
}

// The status lines of the answers in `answer`, in order, each answer read by its
// Content-Length; stops at anything that is not an answer.
std::vector<std::string> StatusLines(const std::string& answer)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // Comparing nine characters at `at` checks that the next answer starts where the previous
    // one's body ended.
    while (answer.compare(at, 9, "HTTP/1.1 ") == 0) {
        const size_t headEnd = answer.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) {
            break;
        }
        lines.push_back(answer.substr(at, answer.find("\r\n", at) - at));
        const std::string head = answer.substr(at, headEnd - at);
        const size_t length = head.find("Content-Length: ");
        // The next answer starts after the blank line and the body: with the blank line at 100 and
        // Content-Length: 12, at becomes 116. A head without Content-Length is taken to have no
        // body; stoul stops at the CR after the digits.
        at = headEnd + 4 + (length == std::string::npos ? 0 : std::stoul(head.substr(length + 16)));
    }
    return lines;
}

TEST(BadInputTest, PipelinedRequestsAreEachReadWhereTheyStart)
{
    LiveServer server;
    const std::string search = "GET /cs/search.asp?w=go&hs=X&v=1?&4711 HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string body = "w=a?b&v=1?&2";
    // The POST body is 12 bytes of query-like text; the server must skip exactly those 12 by
    // Content-Length, or it would read the next search from inside the body.
    const std::string post = "POST /cs/sendinfo.asp?a=start HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    // Connection: close makes the server close after the last answer, which ends
    // AnswerUntilClosed.
    const std::string last = "GET //cs/ver.txt?&12 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::vector<std::string> expected = {"HTTP/1.1 200 OK", "HTTP/1.1 405 Method Not Allowed",
                                               "HTTP/1.1 200 OK", "HTTP/1.1 200 OK"};
    EXPECT_EQ(StatusLines(AnswerUntilClosed(server.Port(), search + post + search + last)), expected);
    // The refused POST stored no report.
    EXPECT_TRUE(server.Reports().All().empty());
}

TEST(BadInputTest, RequestWhoseEndIsAmbiguousIsRefusedAndTheConnectionCloses)
{
    LiveServer server;
    // Each is followed by a request the server must not answer: where it starts depends on
    // who reads the one before.
    const std::string next = "GET /cs/ver.txt?a?b HTTP/1.1\r\nHost: x\r\n\r\n";
    // Chunked encoding, two differing lengths, a GET with a body length, a length not in digits, a
    // length on a folded line and bare LF line ends each leave the end of the request in doubt.
    const std::pair<std::string, std::string> cases[] = {
        {"chunked", "POST /cs/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nw=a?b\r\n0\r\n\r\n"},
        {"two lengths", "POST /cs/x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 45\r\n\r\nabc"},
        {"GET with a body", "GET /cs/ver.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 45\r\n\r\n"},
        {"unreadable length", "POST /cs/x HTTP/1.1\r\nContent-Length: %35\r\n\r\nw=a?b"},
        {"folded length", "POST /cs/x HTTP/1.1\r\nX-A: b\r\n Content-Length: 5\r\n\r\nw=a?b"},
        {"bare line feeds", "GET /cs/ver.txt HTTP/1.1\nHost: x\nContent-Length: 0\n\n"},
    };
    for (const auto& [name, request] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::string> expected = {"HTTP/1.1 400 Bad Request"};
        // Two copies of the next request follow; only one status line is expected, so the server
        // closed after its 400 and answered neither.
        EXPECT_EQ(StatusLines(AnswerUntilClosed(server.Port(), request + next + next)), expected);
    }
    EXPECT_EQ(server.Get("/cs/ver.txt")->status, 200);
}

TEST(BadInputTest, OtherMethodsAreRefused)
{
    LiveServer server;
    auto client = server.Client();
    // A POST to the report address gets 405 and stores nothing, while HEAD of the version file is
    // answered with 200.
    const auto post = client->Post("/cs/sendinfo.asp?a=start&hs=X&v=1", "a=start", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_TRUE(server.Reports().All().empty());
    const auto head = client->Head("/cs/ver.txt");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
}

}  // namespace
}  // namespace lexora::test
