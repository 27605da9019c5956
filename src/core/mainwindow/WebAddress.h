#pragma once
// Only web addresses leave the program for the user's browser: a link from the
// service or from a page can never open a local file or start another program.

#include <string>
#include <string_view>

namespace lexora {

// True for an absolute http or https address with a host and no control
// characters or blanks.
bool IsOpenableWebAddress(std::string_view address);

}  // namespace lexora

namespace lexora {

// An address as the service builds it (the typed word inserted as it is) made
// well-formed for a browser: bytes that cannot stand in an address, "#" (our
// addresses carry no fragment) and a "%" that starts no escape are %-escaped;
// everything else, "&" and "?" included, stays as built.
std::string EscapeForNavigation(std::string_view address);

}  // namespace lexora
