/*
 * Decides whether and how to gzip an answer. AcceptsGzip reads the client's Accept-Encoding list
 * with its q values, IsCompressibleType judges the media type, and GzipFast compresses the whole
 * body in one deflate call. The helpers compare letters ASCII case-insensitively and trim blanks
 * and tabs.
 */
#include "http/ResponseEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace lexora {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The q value of one "coding;q=0.5" entry: 1 without one, 0 for a broken one.
double Quality(std::string_view parameters)
{
    // The text passed in starts at the entry's ';', so the first piece is empty and skipped. The
    // first "q=" parameter decides: ";q=0.5" gives 0.5, and ";q=abc" or ";q=" gives 0 because
    // strtod must consume the whole value. With no q at all the result is 1.
    while (!parameters.empty()) {
        const size_t end = std::min(parameters.find(';'), parameters.size());
        const std::string_view parameter = Trim(parameters.substr(0, end));
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        if (parameter.size() >= 2 && SameLetters(parameter.substr(0, 2), "q=")) {
            const std::string value(parameter.substr(2));
            char* rest = nullptr;
            const double q = std::strtod(value.c_str(), &rest);
            return rest != value.c_str() && *rest == '\0' ? q : 0.0;
        }
    }
    return 1.0;
}

}  // namespace

bool AcceptsGzip(std::string_view acceptEncoding)
{
    std::optional<double> gzip;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        const size_t end = std::min(acceptEncoding.find(','), acceptEncoding.size());
        const std::string_view entry = acceptEncoding.substr(0, end);
        acceptEncoding.remove_prefix(std::min(end + 1, acceptEncoding.size()));
        const size_t semicolon = std::min(entry.find(';'), entry.size());
        const std::string_view coding = Trim(entry.substr(0, semicolon));
        const double q = Quality(entry.substr(semicolon));
        if (SameLetters(coding, "gzip") || SameLetters(coding, "x-gzip")) {
            // The highest q among gzip and x-gzip entries counts, and a "*" entry is used only
            // when neither appears. So "gzip;q=0, *" refuses gzip, and an empty header gives
            // false.
            gzip = std::max(gzip.value_or(0.0), q);
        } else if (coding == "*") {
            any = q;
        }
    }
    return gzip.value_or(any.value_or(0.0)) > 0.0;
}

bool IsCompressibleType(std::string_view contentType)
{
    // Parameters such as "; charset=utf-8" are cut before matching, so "image/svg+xml;
    // charset=utf-8" matches "+xml".
    const std::string_view type = Trim(contentType.substr(0, std::min(contentType.find(';'), contentType.size())));
    const auto startsWith = [&](std::string_view prefix) {
        return type.size() >= prefix.size() && SameLetters(type.substr(0, prefix.size()), prefix);
    };
    const auto endsWith = [&](std::string_view suffix) {
        return type.size() >= suffix.size() && SameLetters(type.substr(type.size() - suffix.size()), suffix);
    };
    return (startsWith("text/") && !SameLetters(type, "text/event-stream")) || endsWith("/json") ||
           endsWith("+json") || endsWith("/xml") || endsWith("+xml") || endsWith("/javascript");
}

std::string GzipFast(std::string_view body)
{
    z_stream stream{};
    // A gzip header and trailer (16 +) around a deflate stream with an 8 KiB window
    // (13) and memory level 7: the answers are a few KiB, and zlib's defaults (32 KiB,
    // 8) make each call set up some 260 KiB, ten times the compression itself.
    constexpr int kGzip = 16;
    constexpr int kWindowBits = 13;
    constexpr int kMemoryLevel = 7;
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzip + kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzip: no memory");
    }
    // deflateBound gives the largest possible output for this input, so one deflate call with
    // Z_FINISH should end the stream. The string is cut to total_out before deflateEnd releases
    // the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // An unfinished stream is thrown as an error rather than sent truncated.
    if (result != Z_STREAM_END) {
        throw std::runtime_error("gzip: output did not fit");
    }
    return out;
}

}  // namespace lexora
