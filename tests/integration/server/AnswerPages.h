#pragma once
// Reading the links of the service's pages, and following them, for the tests of
// Chinese result pages and spelling suggestions.

#include <string>
#include <vector>

#include "ServerTestSupport.h"

namespace lexora::test {

inline constexpr std::string_view kContent = "<div class=content>";  // the program's mark of an entry
inline constexpr std::string_view kNotFound = "没有找到相关";           // and of a failed look-up

struct PageLink {
    std::string target;  // "search.asp?w=…" as written in the page
    std::string text;
};

// The search links of `html` between the first `from` and the next `to`, in order.
std::vector<PageLink> SearchLinks(const std::string& html, const std::string& from = "",
                                  const std::string& to = "</body>");

// A query value as the program sends it: every byte but ASCII letters and digits escaped.
std::string Escaped(const std::string& text);

std::string Lower(std::string text);

}  // namespace lexora::test
