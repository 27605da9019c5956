#pragma once
// The advert text file: lines "caption|link" joined by CR LF, in code page 936
// (GBK), since the program decodes text bodies in the system's ANSI code page.

#include <string>
#include <string_view>

namespace lexora {

// `baseUrl` ends in "/"; the links point at pages of this service.
std::string AdvertTextBody(std::string_view baseUrl);

}  // namespace lexora
