// The server's framing against two parsers: the bytes of pipelined requests go through
// RequestFraming into cpp-httplib's request parser (an independent, lenient reader), and
// every request cpp-httplib hands to a handler must be the one the framing saw at that
// place: same method, same body. The server's own RequestReader must likewise read only
// requests the framing saw, in order.
//
// Input: the bytes a client sends on one connection.
#include "FuzzCheck.h"
#include "http/RequestFraming.h"
#include "http/RequestReader.h"

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using lexora::RequestFraming;

struct Seen {
    std::string method;
    std::string body;
};

// What the framing hands on, split into requests the way it reckons them.
class FramedStream final : public httplib::Stream {
public:
    explicit FramedStream(std::string_view bytes) { framing_.Receive(bytes); }

    bool MustClose() const { return pending_ < output_.size() || !framing_.AtRequestStart() || framing_.Refused(); }
    bool HasBuffered() const { return pending_ < output_.size() || framing_.HasInput(); }
    const std::vector<Seen>& Framed() const { return framed_; }

    bool is_readable() const override { return HasBuffered(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        while (pending_ == output_.size()) {
            const bool requestLine = framing_.AtRequestStart();
            auto piece = framing_.Next();
            if (!piece) {
                return -1;  // the client sent nothing more
            }
            Note(requestLine, *piece);
            output_ = std::move(*piece);
            pending_ = 0;
        }
        const size_t n = std::min(size, output_.size() - pending_);
        std::memcpy(ptr, output_.data() + pending_, n);
        pending_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 1; }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 2; }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    void Note(bool requestLine, const std::string& piece)
    {
        if (requestLine) {
            if (piece != "\r\n" && piece != "\n") {  // blank lines between requests belong to none
                framed_.push_back({piece.substr(0, piece.find(' ')), {}});
                inHead_ = true;
            }
        } else if (inHead_ && (piece == "\r\n" || piece == "\n")) {
            inHead_ = false;
        } else if (!inHead_ && !framed_.empty()) {
            framed_.back().body += piece;
        }
    }

    RequestFraming framing_;
    std::string output_;
    size_t pending_ = 0;
    bool inHead_ = false;
    std::vector<Seen> framed_;
};

class ParserUnderTest final : public httplib::Server {
public:
    ParserUnderTest()
    {
        const auto record = [this](const httplib::Request& request, httplib::Response&) {
            handled_.push_back({request.method, request.body});
        };
        // Every path, also one with a bare CR in it (which "." does not match): a
        // request no handler takes would shift the comparison by one.
        const std::string anyPath = R"([\s\S]*)";
        Get(anyPath, record);
        Post(anyPath, record);
        Put(anyPath, record);
        Patch(anyPath, record);
        Delete(anyPath, record);
        Options(anyPath, record);
        set_logger([this](const httplib::Request&, const httplib::Response& response) { status_ = response.status; });
    }

    // As a connection loop over cpp-httplib would.
    void Serve(FramedStream& stream)
    {
        for (int left = 100; left > 0 && stream.HasBuffered(); --left) {
            bool closed = false;
            status_ = 0;
            const bool ok = process_request(stream, false, closed, nullptr);
            if (!ok || closed || status_ == 400 || status_ == 414 || stream.MustClose()) {
                break;
            }
        }
    }

    const std::vector<Seen>& Handled() const { return handled_; }

private:
    std::vector<Seen> handled_;
    int status_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    FramedStream stream(fuzz::AsText(data, size));
    ParserUnderTest parser;
    parser.Serve(stream);
    const auto& handled = parser.Handled();
    const auto& framed = stream.Framed();
    fuzz::Require(handled.size() <= framed.size(), "the parser sees no request the framing did not");
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (handled[i].method != framed[i].method || handled[i].body != framed[i].body) {
            std::fprintf(stderr, "request %zu: parser %s with %zu body bytes, framing %s with %zu\n", i,
                         handled[i].method.c_str(), handled[i].body.size(), framed[i].method.c_str(),
                         framed[i].body.size());
        }
        fuzz::Require(handled[i].method == framed[i].method, "the parser and the framing agree on the method");
        fuzz::Require(handled[i].body == framed[i].body, "the parser and the framing agree on the body");
    }

    // Every request the framing makes of the whole input, then what the server reads of it.
    FramedStream whole(fuzz::AsText(data, size));
    for (char buffer[4096]; whole.read(buffer, sizeof buffer) > 0;) {
    }
    const auto& seen = whole.Framed();
    RequestReader reader;
    reader.Receive(fuzz::AsText(data, size));
    std::size_t read = 0;
    for (auto outcome = reader.Next(); outcome == RequestReader::Outcome::Request; outcome = reader.Next(), ++read) {
        const HttpRequest request = reader.Take();
        fuzz::Require(read < seen.size(), "the reader reads no request the framing did not see");
        fuzz::Require(request.method == seen[read].method, "the reader and the framing agree on the method");
    }
    return 0;
}
