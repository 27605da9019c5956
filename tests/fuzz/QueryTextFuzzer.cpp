// The server's reading of request targets: any target parses or is refused;
// what parses has a path with one leading slash and UTF-8 parameters.
#include "FuzzCheck.h"
#include "http/QueryText.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    const std::string_view text = fuzz::AsText(data, size);
    // The library's UTF-8 check must agree with the harness's strict one on every input, overlong
    // forms and surrogates included.
    fuzz::Require(IsValidUtf8(text) == fuzz::IsUtf8(text), "the UTF-8 check is exact");

    if (const auto target = ParseTarget(text)) {
        fuzz::Require(target->path.starts_with('/') && !target->path.starts_with("//"), "one leading slash");
        // The parsed path must appear verbatim in the input and hold no "?". Its percent escapes
        // therefore stay as written.
        fuzz::Require(target->path.find('?') == std::string::npos && text.find(target->path) != std::string::npos,
                      "the path is the target's own, undecoded and without the query");
        for (const auto& [key, value] : target->parameters) {
            fuzz::Require(fuzz::IsUtf8(key) && fuzz::IsUtf8(value), "parameters are UTF-8");
        }
    }

    // Both modes are tried, with "+" read as a blank or left as it is.
    for (const bool plusIsBlank : {false, true}) {
        const auto decoded = PercentDecode(text, plusIsBlank);
        if (!decoded) {
            continue;
        }
        std::string escaped;
        for (const char c : *decoded) {
            // Four bytes fit "%XX" and the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        }
        // Every decoded byte is escaped as %XX, including "+" as "%2B". Decoding that text in the
        // same mode must give the same bytes back.
        fuzz::Require(PercentDecode(escaped, plusIsBlank) == decoded, "escaping every byte decodes back");
    }
    return 0;
}
