#pragma once
// HttpGetText: the one way both programs fetch a text resource from the service.
// Every failure becomes empty text; nothing is thrown to the caller.

#include "base/Clock.h"
#include "base/MessageBox.h"
#include "base/TextCodec.h"
#include "service/HttpTransport.h"

#include <memory>
#include <string>
#include <string_view>

namespace lexora {

// The two programs fetch the same way except for these two points.
struct TextFetchOptions {
    bool appendRandomSuffix = true;           // "?&" and RandomBetween(1, 10000) after the URL
    std::string timeOutTitle = "LexoraOnline";  // title of the "TimeOut!" message box

    static TextFetchOptions MainProgram() { return {true, "LexoraOnline"}; }
    static TextFetchOptions Updater() { return {false, "LexoraUpdate"}; }
};

// How much of an answer each request reads; the rest of the transfer is dropped, so
// that a huge answer costs neither time nor memory.
inline constexpr std::size_t kProbeReadLimit = 4 * 1024;    // any text at all is an answer
inline constexpr std::size_t kVersionReadLimit = 4 * 1024;  // a version text is a few dozen bytes
inline constexpr std::size_t kReportReadLimit = 4 * 1024;   // the answer is not read
inline constexpr std::size_t kAdvertReadLimit = 64 * 1024;  // a few lines of adverts

// Decoding a body stops once more than this many whole seconds have passed since
// its start mark (the time of day when decoding began, rounded to whole seconds).
inline constexpr int kDecodingLimitSeconds = 5;

class TextFetcher {
public:
    TextFetcher(HttpTransport& transport, const AnsiCodec& codec, const Clock& clock, MessageBoxPort& messageBox,
                TextFetchOptions options = TextFetchOptions::MainProgram());
    ~TextFetcher();
    TextFetcher(const TextFetcher&) = delete;
    TextFetcher& operator=(const TextFetcher&) = delete;

    // GET of `url` (plus the random suffix when configured); the body, or its first
    // `readLimit` bytes when it is longer (a character cut in two dropped), decoded
    // by WaitForResponse. Empty text on any failure.
    std::string HttpGetText(const std::string& url, std::size_t readLimit) const;

    // The body as text: a byte below 0x80 is that ASCII character, a lead byte (0x81
    // to 0xFE) is read with the next byte as one code page 936 character, and 0x80
    // ("€") and 0xFF stand alone. Empty text when the body ends in a lead byte
    // without its trail byte. When the
    // decoding limit is passed, shows "TimeOut!" once and returns the text so far.
    std::string WaitForResponse(std::string_view body) const;


private:
    class PairCache;

    HttpTransport& transport_;
    const AnsiCodec& codec_;
    const Clock& clock_;
    MessageBoxPort& messageBox_;
    TextFetchOptions options_;
    std::unique_ptr<PairCache> pairCache_;
};

// A whole number from `lower` to `upper` inclusive: floor((upper - lower + 1) * r + lower)
// with r in [0, 1) from a generator seeded from the system's entropy source.
int RandomBetween(int lower, int upper);

// The same formula for a given r in [0, 1); the result never leaves [lower, upper].
int ScaleToRange(int lower, int upper, double r);

}  // namespace lexora
