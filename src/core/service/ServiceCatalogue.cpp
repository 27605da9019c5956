/*
 * Builds every service address by appending a fixed path, and sometimes unescaped query values, to
 * one base URL. ResolveServiceBaseUrl picks the override or the built-in URL, normalises it and
 * ensures a final "/". The builders append paths without a leading slash, so that final "/"
 * separates base and path. The build stops unless LEXORA_BUILTIN_SERVICE_URL is defined.
 */
#include "service/ServiceCatalogue.h"

#ifndef LEXORA_BUILTIN_SERVICE_URL
#error "LEXORA_BUILTIN_SERVICE_URL must be defined by the build"
#endif

#include "base/AsciiText.h"
#include "base/ReleaseManifest.h"

#include <algorithm>

namespace lexora {

std::string NormaliseBaseUrl(std::string_view url)
{
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        return std::string(url);
    }
    const std::string scheme = AsciiLower(url.substr(0, schemeEnd));
    const std::size_t authorityStart = schemeEnd + 3;
    // The authority ends at the first "/", "?" or "#". Otherwise it runs to the end, and the min
    // turns npos into the text's length.
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last "@" ends the user info, which is kept with its "@" and its letter case.
    const std::size_t at = authority.rfind('@');
    const std::string_view userInfo = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
    const std::string_view hostAndPort = authority.substr(userInfo.size());
    // An IPv6 host stands in brackets and holds colons of its own.
    const std::size_t hostEnd = hostAndPort.starts_with('[') ? hostAndPort.find(']') : std::string_view::npos;
    // For a bracketed host, the search starts at "]": in "[::1]:8080" it skips the inner colons
    // and finds the one at index 5. Without "]", it searches from 0.
    const std::size_t colon = hostAndPort.find(':', hostEnd == std::string_view::npos ? 0 : hostEnd);
    std::string_view port = colon == std::string_view::npos ? std::string_view() : hostAndPort.substr(colon + 1);
    const bool numeric = !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
    if (numeric) {
        // Leading zeros go, but one digit always stays: "0080" becomes "80" and "000" becomes "0".
        // A non-numeric port is kept as written.
        port.remove_prefix(std::min(port.find_first_not_of('0'), port.size() - 1));
    }
    const bool defaultPort = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");

    std::string normal = scheme + "://";
    normal += userInfo;
    // With no colon, substr takes the whole host. "host:" has an empty port, so its colon is
    // dropped too.
    normal += AsciiLower(hostAndPort.substr(0, colon));
    if (!port.empty() && !defaultPort) {
        normal += ':';
        normal += port;
    }
    if (authorityEnd < url.size() && url[authorityEnd] != '/') {
        normal += '/';  // a query or fragment right after the host: the path is "/"
    }
    normal += url.substr(authorityEnd);
    return normal;
}

std::string ResolveServiceBaseUrl(const std::optional<std::string>& overrideUrl)
{
    // An empty override counts as none, and the built-in URL is used.
    std::string url = NormaliseBaseUrl(overrideUrl && !overrideUrl->empty() ? *overrideUrl
                                                                           : std::string(LEXORA_BUILTIN_SERVICE_URL));
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

std::string_view ReportEventName(ReportEvent event)
{
    switch (event) {
    case ReportEvent::FirstRun:
        return "fistrun";
    case ReportEvent::Start:
        return "start";
    case ReportEvent::Quit:
        return "quit";
    case ReportEvent::Update:
        return "update";
    }
    // Only reached for a value outside the enum, which gives an empty name.
    return {};
}

ServiceCatalogue::ServiceCatalogue(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

std::string ServiceCatalogue::ReportUrl(ReportEvent event, std::string_view identity, std::string_view version) const
{
    std::string url = baseUrl_ + "cs/sendinfo.asp?a=";
    url += ReportEventName(event);
    url += "&hs=";
    url += identity;
    url += "&v=";
    url += version;
    return url;
}

std::string ServiceCatalogue::AdvertTextUrl() const { return baseUrl_ + "cs/adtxt.txt"; }
std::string ServiceCatalogue::VersionTextUrl() const { return baseUrl_ + "/cs/ver.txt"; }
std::string ServiceCatalogue::UpdaterVersionTextUrl() const { return baseUrl_ + "cs/ver.txt"; }
std::string ServiceCatalogue::MainPageUrl() const { return baseUrl_ + "cs/main.asp"; }
std::string ServiceCatalogue::AdvertPageUrl() const { return baseUrl_ + "cs/ad.asp"; }
std::string ServiceCatalogue::SearchPrefix() const { return baseUrl_ + "cs/search.asp?w="; }
std::string ServiceCatalogue::ProgramDownloadUrl() const { return baseUrl_ + "down/lexoradict.exe"; }
std::string ServiceCatalogue::ManifestUrl() const { return baseUrl_ + "down/" + kManifestFileName; }
std::string ServiceCatalogue::ManifestSignatureUrl() const { return baseUrl_ + "down/" + kManifestSignatureFileName; }

std::string ServiceCatalogue::SearchUrl(std::string_view word, std::string_view identity,
                                        std::string_view version) const
{
    // Built on SearchPrefix, so each search address starts with exactly the prefix text that
    // address builder returns.
    std::string url = SearchPrefix();
    url += word;
    url += "&hs=";
    url += identity;
    url += "&v=";
    url += version;
    return url;
}

}  // namespace lexora
