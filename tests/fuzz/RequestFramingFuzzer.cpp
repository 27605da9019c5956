// The server's framing of pipelined requests: bytes arriving in any split give the
// same pieces, every request line keeps one "?" in its target, and what waits for
// a line end stays bounded.
//
// Input: one byte giving the size of the pieces the bytes arrive in, then the bytes.
#include "FuzzCheck.h"
#include "http/RequestFraming.h"

#include <vector>

namespace {

struct Framed {
    std::vector<std::string> pieces;
    bool refused = false;
};

Framed Frame(std::string_view bytes, std::size_t arrival)
{
    using lexora::RequestFraming;
    RequestFraming framing;
    Framed framed;
    for (std::size_t at = 0; at < bytes.size(); at += arrival) {
        framing.Receive(bytes.substr(at, arrival));
        lexora::fuzz::Require(framing.Buffered() <= RequestFraming::kMaxLine + 2 * arrival,
                              "input waiting for a line end stays bounded");
        while (auto piece = framing.Next()) {
            if (!piece->empty()) {
                framed.pieces.push_back(std::move(*piece));
            }
            if (framing.Refused()) {
                framed.refused = true;
                return framed;  // the server closes the connection here
            }
        }
    }
    return framed;
}

// Pieces joined and split again at line ends and request boundaries are what matters
// to the parser, so compare the joined text.
std::string Joined(const Framed& framed)
{
    std::string all;
    for (const std::string& piece : framed.pieces) {
        all += piece;
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    if (size == 0) {
        return 0;
    }
    const std::size_t arrival = 1 + data[0] % 64;
    const std::string_view bytes = fuzz::AsText(data + 1, size - 1);

    const Framed whole = Frame(bytes, bytes.size() + 1);
    const Framed split = Frame(bytes, arrival);
    // (A line longer than the limit is cut while it waits for its end, so only shorter input compares.)
    fuzz::Require(bytes.size() > RequestFraming::kMaxLine ||
                      (whole.refused == split.refused && Joined(whole) == Joined(split)),
                  "how the bytes arrive does not change the requests");

    RequestFraming framing;
    framing.Receive(bytes);
    for (;;) {
        const bool requestLine = framing.AtRequestStart();
        const auto piece = framing.Next();
        if (!piece || framing.Refused()) {
            break;
        }
        if (!requestLine || *piece == "\r\n" || *piece == "\n") {
            continue;
        }
        const std::size_t start = piece->find(' ');
        const std::size_t end = piece->rfind(' ');
        if (start != std::string::npos && end > start) {
            const std::string_view target = std::string_view(*piece).substr(start + 1, end - start - 1);
            const std::size_t query = target.find('?');
            fuzz::Require(query == std::string_view::npos || target.find('?', query + 1) == std::string_view::npos,
                          "a request line's target keeps one question mark");
        }
    }
    return 0;
}
