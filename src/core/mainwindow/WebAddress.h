#pragma once
// Only web addresses leave the program for the user's browser: a link from the
// service or from a page can never open a local file or start another program.

#include <string_view>

namespace lexora {

// True for an absolute http or https address with a host and no control
// characters or blanks.
bool IsOpenableWebAddress(std::string_view address);

}  // namespace lexora
