#pragma once
// Every address of the web service, built from one base URL. Values are inserted
// as they are: the service expects identity, version and searched word unescaped.

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The base URL built into the program, unless `overrideUrl` (the environment
// variable LEXORA_SERVICE_URL) names another one, written as the browser engine
// writes it back (NormaliseBaseUrl) and with a final "/" added where missing.
std::string ResolveServiceBaseUrl(const std::optional<std::string>& overrideUrl);

// `url` in the form the browser engine reports its documents' addresses, so that
// the search prefix built from it is found in them: scheme and host in lower case,
// the scheme's default port (http 80, https 443) and a port's leading zeros dropped,
// as is an empty port; "/" as the path when none is written. Everything else is
// kept as written (a host with other letters than ASCII ones is not converted). A text without "://"
// is returned as it is.
std::string NormaliseBaseUrl(std::string_view url);

enum class ReportEvent { FirstRun, Start, Quit, Update };

// The event name as the service knows it ("fistrun" is the service's spelling).
std::string_view ReportEventName(ReportEvent event);

class ServiceCatalogue {
public:
    explicit ServiceCatalogue(std::string baseUrl);

    const std::string& BaseUrl() const { return baseUrl_; }  // also the online probe

    std::string ReportUrl(ReportEvent event, std::string_view identity, std::string_view version) const;
    std::string AdvertTextUrl() const;        // "cs/adtxt.txt"
    std::string VersionTextUrl() const;       // "/cs/ver.txt": the main program asks with two slashes
    std::string UpdaterVersionTextUrl() const;  // "cs/ver.txt"
    std::string MainPageUrl() const;          // "cs/main.asp"
    std::string AdvertPageUrl() const;        // "cs/ad.asp"
    std::string SearchPrefix() const;         // base URL + "cs/search.asp?w="
    std::string SearchUrl(std::string_view word, std::string_view identity, std::string_view version) const;
    std::string ProgramDownloadUrl() const;   // "down/lexoradict.exe"
    std::string ManifestUrl() const;          // "down/lexoradict.manifest"
    std::string ManifestSignatureUrl() const; // "down/lexoradict.manifest.sig"

private:
    std::string baseUrl_;
};

}  // namespace lexora
