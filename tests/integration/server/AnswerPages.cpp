/*
 * Small text helpers for the server tests, with no shared state: SearchLinks cuts search links out
 * of a page between two marks, Escaped percent-encodes a query value byte by byte, and Lower folds
 * ASCII capitals.
 */
#include "AnswerPages.h"

#include <cstdio>

namespace lexora::test {

std::vector<PageLink> SearchLinks(const std::string& html, const std::string& from, const std::string& to)
{
    std::vector<PageLink> links;
    const size_t begin = html.find(from);
    if (begin == std::string::npos) {
        return links;
    }
    // With `to` absent, find gives npos and min clamps the end to the page's size.
    const size_t end = std::min(html.find(to, begin + from.size()), html.size());
    constexpr std::string_view kOpen = "<a href=\"search.asp?w=";
    for (size_t at = html.find(kOpen, begin); at < end; at = html.find(kOpen, at + 1)) {
        const size_t quote = html.find('"', at + 9);
        const size_t close = html.find("</a>", quote);
        // at + 9 skips the nine characters of <a href=" and quote + 2 skips the "> after the
        // target, so <a href="search.asp?w=go">go</a> gives target search.asp?w=go and text go.
        links.push_back({html.substr(at + 9, quote - at - 9), html.substr(quote + 2, close - quote - 2)});
    }
    return links;
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
            escaped += c;
        } else {
            char hex[4];
            // Four bytes hold the percent sign, two hex digits and the NUL; a space gives %20.
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            escaped += hex;
        }
    }
    return escaped;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace lexora::test
