#pragma once
// How text answers travel: gzip at its fastest level when the client takes it,
// else as they are. cpp-httplib would otherwise compress every text answer with
// brotli at its highest quality whenever the client offers brotli, as browsers
// do: some 5 ms of CPU for a 2 KB result page, against 0.02 ms for gzip at
// level 1, which makes it 35 % larger than brotli's best (1.3 KB against 0.96 KB).

#include <string>
#include <string_view>

namespace lexora {

// Whether an Accept-Encoding value takes gzip ("gzip", "x-gzip" or "*", not at q=0).
bool AcceptsGzip(std::string_view acceptEncoding);

// Text, JSON, XML, JavaScript and SVG: what compresses well.
bool IsCompressibleType(std::string_view contentType);

// `body` as one gzip member, compressed at level 1.
std::string GzipFast(std::string_view body);

}  // namespace lexora
