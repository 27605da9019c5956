// What the server reads of a connection's bytes: where each request ends, what of it
// the service uses, and which requests are refused with what status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/RequestReader.h"

namespace lexora {
namespace {

using Outcome = RequestReader::Outcome;

// Everything `bytes` makes of one connection, fed in pieces of `step` bytes: the requests
// read, and the refusal status that ended it (0: none).
struct Read {
    std::vector<HttpRequest> requests;
    int refusal = 0;
};

// The default step of 1 MiB hands any input here to the reader in one piece. Smaller steps split
// it at arbitrary byte boundaries, so the same bytes can be checked for framing that does not
// depend on how the connection delivers them.
Read ReadAll(const std::string& bytes, size_t step = 1 << 20)
{
    RequestReader reader;
    Read read;
    // Feeding stops at the first refusal, so bytes after a refused request never reach the reader.
    for (size_t at = 0; at < bytes.size() && read.refusal == 0; at += step) {
        reader.Receive(std::string_view(bytes).substr(at, step));
        // One Receive can complete several pipelined requests, so Next is drained until NeedMore.
        // Take is called only after an outcome of Request.
        for (Outcome outcome = reader.Next(); outcome != Outcome::NeedMore; outcome = reader.Next()) {
            if (outcome == Outcome::Refused) {
                // The status is read once, and the loop breaks because a refused connection yields
                // no further requests.
                read.refusal = reader.RefusalStatus();
                break;
            }
            read.requests.push_back(reader.Take());
        }
    }
    return read;
}

// A request line over 8 KiB gives 414, but a header line over the same bound gives 400. A declared
// body over 64 KiB gives 413 before any of it arrives. Chunked bodies, duplicate lengths, bodies
// on GET, folded headers and bare line feeds are all 400.
TEST(RequestReaderTest, MalformedOrOverlongRequestsAreRefusedWithTheirStatus)
{
    using namespace std::string_literals;
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        {"unknown method", "BREW /cs/ver.txt HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"method in lower case", "get / HTTP/1.1\r\n\r\n", 400},
        {"a proxy's method", "CONNECT example.org:443 HTTP/1.1\r\n\r\n", 400},
        {"TRACE", "TRACE / HTTP/1.1\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"other version", "GET / HTTP/2.0\r\n\r\n", 400},
        {"a word after the version", "GET / HTTP/1.1 x\r\n\r\n", 400},
        {"two blanks after the method", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"not a request line", "HELLO\r\nfoo\r\nbar\r\n\r\n", 400},
        {"NUL in the target", "GET /cs/ver.txt\0 HTTP/1.1\r\n\r\n"s, 400},
        {"control character in the target", "GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        {"request line over 8 KiB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"header line over 8 KiB", "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'b') + "\r\n\r\n", 400},
        {"chunked", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"two lengths", "POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"GET with a body", "GET / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"folded header", "GET / HTTP/1.1\r\nX-A: b\r\n c\r\n\r\n", 400},
        {"bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", 400},
        {"body over 64 KiB", "POST /x HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is fed whole and again in 7-byte pieces, so the status must not depend on
        // where the pieces split.
        for (const size_t step : {size_t{1} << 20, size_t{7}}) {
            const Read read = ReadAll(c.bytes, step);
            // No request is handed out before the refusal, even one whose request line alone would
            // be valid.
            EXPECT_TRUE(read.requests.empty());
            EXPECT_EQ(read.refusal, c.status) << "fed " << step << " bytes at a time";
        }
    }
}

TEST(RequestReaderTest, ALineWithoutEndIsRefusedOnceTooLongWithoutWaitingForItsEnd)
{
    // A client sending megabytes of one line: the answer need not wait for a line end that
    // may never come, and nothing of it is kept beyond the framing's bound.
    const std::string block(1 << 20, 'a');
    // An unended target gives 414 and an unended header gives 400, which matches the whole-request
    // cases above.
    const std::pair<std::string, int> cases[] = {{"GET /cs/search.asp?w=", 414}, {"GET / HTTP/1.1\r\nX-Long: ", 400}};
    for (const auto& [start, status] : cases) {
        SCOPED_TRACE(start);
        RequestReader reader;
        reader.Receive(start);
        EXPECT_EQ(reader.Next(), Outcome::NeedMore);
        Outcome outcome = Outcome::NeedMore;
        // At most 8 MiB is fed, and the loop ends as soon as Next stops asking for more.
        for (int i = 0; i < 8 && outcome == Outcome::NeedMore; ++i) {
            reader.Receive(block);
            outcome = reader.Next();
        }
        EXPECT_EQ(outcome, Outcome::Refused);
        EXPECT_EQ(reader.RefusalStatus(), status);
        // Refused for good: what follows is never read as a request.
        reader.Receive("\r\n\r\nGET / HTTP/1.1\r\n\r\n");
        // Once refused, Next keeps answering Refused whatever arrives, even a well-formed request.
        EXPECT_EQ(reader.Next(), Outcome::Refused);
    }
}

TEST(RequestReaderTest, KeepAliveFollowsTheVersionAndTheConnectionHeader)
{
    struct Case {
        std::string request;
        bool keepAlive;
    };
    // Header names and tokens are compared without case, and the header is a comma list in which
    // any close token wins. HTTP/1.1 stays open unless told to close. HTTP/1.0 stays open only
    // with a keep-alive token and no close token.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nconnection: Upgrade, CLOSE\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
        {"GET / HTTP/1.0\r\nConnection: keep-alive, close\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const Read read = ReadAll(c.request);
        ASSERT_EQ(read.requests.size(), 1u);
        EXPECT_EQ(read.requests[0].keepAlive, c.keepAlive);
    }
}

TEST(RequestReaderTest, PipelinedRequestsAreReadWhereTheyStartAndBodiesAreDropped)
{
    // The body is exactly Content-Length bytes. If the length were ignored, this body would be
    // read as a fourth request.
    const std::string body = "GET /not-a-request HTTP/1.1\r\n\r\n";  // a body that looks like a request
    // The first request's target carries a second '?' that comes out as %3F. Its two
    // Accept-Encoding headers are joined in order with ", ", the first X-Real-IP of two is the one
    // kept, and Range is not surfaced.
    const std::string bytes =
        "GET /cs/search.asp?w=go&v=1?&4711 HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n"
        "accept-encoding: br\r\nX-Real-IP: 10.0.0.1\r\nX-Real-IP: 10.0.0.2\r\nRange: bytes=0-1\r\n\r\n"
        "\r\n"  // a stray blank line between requests
        "POST /cs/sendinfo.asp HTTP/1.1\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body + "HEAD //cs/ver.txt?&12 HTTP/1.1\r\n\r\n";
    // Steps of 1, 5 and the whole length cover a split inside every token, an uneven split, and
    // all the pipelined requests arriving together.
    for (const size_t step : {size_t{1}, size_t{5}, bytes.size()}) {
        SCOPED_TRACE(step);
        const Read read = ReadAll(bytes, step);
        EXPECT_EQ(read.refusal, 0);
        ASSERT_EQ(read.requests.size(), 3u);
        EXPECT_EQ(read.requests[0].method, "GET");
        EXPECT_EQ(read.requests[0].target, "/cs/search.asp?w=go&v=1%3F&4711");
        EXPECT_EQ(read.requests[0].acceptEncoding, "gzip, br");
        EXPECT_EQ(read.requests[0].realIp, "10.0.0.1");
        EXPECT_EQ(read.requests[1].method, "POST");
        EXPECT_EQ(read.requests[1].realIp, "");  // nothing carried over from the request before
        EXPECT_EQ(read.requests[2].method, "HEAD");
        // A leading double slash in the target is kept as sent.
        EXPECT_EQ(read.requests[2].target, "//cs/ver.txt?&12");
    }
}

// InRequest turns on with the first byte of a request, before its line is complete.
TEST(RequestReaderTest, ARequestIsUnderWayFromItsFirstByteUntilItIsWhole)
{
    RequestReader reader;
    EXPECT_FALSE(reader.InRequest());
    reader.Receive("G");
    EXPECT_EQ(reader.Next(), Outcome::NeedMore);
    EXPECT_TRUE(reader.InRequest());  // the request time runs from here
    reader.Receive("ET / HTTP/1.1\r\n");
    EXPECT_EQ(reader.Next(), Outcome::NeedMore);
    EXPECT_TRUE(reader.InRequest());
    reader.Receive("\r\n");
    // InRequest is already false once Next returns Request, before Take is called.
    EXPECT_EQ(reader.Next(), Outcome::Request);
    EXPECT_FALSE(reader.InRequest());
}

}  // namespace
}  // namespace lexora
